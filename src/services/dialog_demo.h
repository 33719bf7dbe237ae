#pragma once

class QWidget;
class Station;

// A small window that opens each operator dialog (message window, prompt, progress,
// error picture, keypads, grid keypad, alternative keypad, log-in confirmation) and logs
// what each hands back. The main menu opens it; closing it restores the keypad fields
// that were registered before.
QWidget* Open_Dialog_Demo(Station& st, QWidget* parent = nullptr);
