/*
 * Checks a message request against two lookup tables, shows it as a QMessageBox and answers with
 * the name of the button chosen. The checks come before the box is created, so a returned error
 * means that nothing was shown and the reply was not called. Otherwise the finished handler
 * replies.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace corvanta::dialogs {

namespace {

constexpr const char* kCommand = "plugin:dialog|message";

// The dismiss button must be one of the buttons in the same set, as it also becomes the box's
// escape button.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton dismiss;  // what closing the box means
};

// The keys are the exact spellings the page may send; "ok" is not found. A new set also needs its
// name in the error text of showMessage and its buttons in nameOf.
const std::map<std::string, ButtonSet>& buttonSets() {
  static const std::map<std::string, ButtonSet> sets{
      {"Ok", {QMessageBox::Ok, QMessageBox::Ok}},
      {"OkCancel", {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel}},
      {"YesNo", {QMessageBox::Yes | QMessageBox::No, QMessageBox::No}},
      {"YesNoCancel",
       {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel}},
  };
  return sets;
}

const std::map<std::string, QMessageBox::Icon>& icons() {
  static const std::map<std::string, QMessageBox::Icon> kinds{
      {"info", QMessageBox::Information},
      {"warning", QMessageBox::Warning},
      {"error", QMessageBox::Critical},
  };
  return kinds;
}

std::string nameOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return "Ok";
    case QMessageBox::Cancel:
      return "Cancel";
    case QMessageBox::Yes:
      return "Yes";
    case QMessageBox::No:
      return "No";
    default:
      return "Cancel";
  }
}

// Changes only the text. The answer is taken from the standard button, so an Ok button labelled
// "Send" still answers "Ok".
void relabel(QMessageBox& box, QMessageBox::StandardButton which,
             const std::optional<std::string>& label) {
  if (!label) return;
  // button() gives null when the set lacks this button, so a label for it is ignored.
  if (QAbstractButton* button = box.button(which)) button->setText(QString::fromStdString(*label));
}

}  // namespace

std::optional<std::string> showMessage(QWidget* parent, const MessageRequest& request,
                                       shell::Reply reply) {
  auto icon = icons().find(request.kind.value_or("info"));
  if (icon == icons().end())
    return shell::argumentError(kCommand, "kind", "expected one of info, warning, error");
  auto set = buttonSets().find(request.buttons.value_or("Ok"));
  if (set == buttonSets().end())
    return shell::argumentError(kCommand, "buttons",
                                "expected one of Ok, OkCancel, YesNo, YesNoCancel");

  // Parented to the calling window and deleted once closed.
  auto* box = new QMessageBox(icon->second, QString::fromStdString(request.title.value_or("")),
                              QString::fromStdString(request.message), set->second.buttons, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Makes the Escape key and the window's close button count as the dismiss choice, in YesNo as
  // well, which has no Cancel.
  box->setEscapeButton(set->second.dismiss);
  relabel(*box, QMessageBox::Ok, request.okLabel);
  relabel(*box, QMessageBox::Cancel, request.cancelLabel);
  relabel(*box, QMessageBox::Yes, request.yesLabel);
  relabel(*box, QMessageBox::No, request.noLabel);
  QObject::connect(
      box, &QDialog::finished, box,
      [box, dismiss = set->second.dismiss, reply = std::move(reply)](int) {
        // Null when the box was closed without a click on a button; the dismiss button's name is
        // answered then.
        QAbstractButton* clicked = box->clickedButton();
        reply(shell::Answer::success(nameOf(clicked ? box->standardButton(clicked) : dismiss)));
      });
  box->open();
  return std::nullopt;
}

}  // namespace corvanta::dialogs
