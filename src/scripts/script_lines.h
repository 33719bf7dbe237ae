#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;
class Station;

// The script editor's lines and the builders that make each command line from the
// operator's choices, so that every line follows the interpreter's words.

// The editor's list of numbered command lines ("001: HOME STOP") and its selection.
struct ScriptLineList {
  QStringList lines;
  int selected = -1;  // -1: none

  // Appends the command numbered after the last line, or, with a line selected, inserts
  // it before that line and renumbers; the selection is cleared.
  void add(const QString& command);
  // Numbers every line from 001 again, dropping a number prefix a line already has.
  void renumber();
  // Removes the selected line and renumbers; nothing without a selection.
  void deleteSelected();
  // Selects the first line when none is, the next one otherwise; clears the selection
  // from the last line.
  void scroll();
};

// A line number as the editor writes it: three digits and ": ".
QString Line_Prefix(int number);

// The builders. Each returns the command (without its number), or nothing when a dialog
// was left without a choice or a required answer is empty. The dialogs are shown
// modally over `parent`.
QString Build_Motor_Off();
QString Build_Home(const QString& axisName);
QString Build_Reset(const QString& axisName);
std::optional<QString> Build_Jog(Station& st, const QString& axisName, QWidget* parent);
std::optional<QString> Build_Delay(Station& st, QWidget* parent);
std::optional<QString> Build_Loop(Station& st, QWidget* parent);
std::optional<QString> Build_Move(Station& st, const QString& axisCaption, QWidget* parent);
// A WAIT for an input of the board whose button caption is `boardCaption`.
std::optional<QString> Build_Wait(Station& st, const QString& boardCaption,
                                  const QString& inputName, QWidget* parent);
// A TURN ON or TURN OFF of an output.
std::optional<QString> Build_Output(Station& st, const QString& boardCaption,
                                    const QString& outputName, QWidget* parent);
