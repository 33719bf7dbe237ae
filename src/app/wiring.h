#pragma once

class QWidget;
class Station;

// Fills the services' error picture and drawing viewer and registers the screens that are
// built: what lower code reaches above itself by name.
void Wire_Station(Station& st);

// Registers every screen that is built with the screen registry.
void Register_Screens(Station& st);

// Makes, loads and shows the main menu; it replaces the start-up screen.
QWidget* Load_Main_Menu(Station& st);
