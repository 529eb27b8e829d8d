// Only the static text control of the Qt backend.
#pragma once

#include <QFrame>
#include <QString>

namespace platform::qt {

// A static text drawn as Windows draws one: plain text from the control's top left corner,
// "\n" breaking the line, no ampersand taken as a mnemonic. A wrapping control breaks
// lines between words, and a word longer than a line at the edge; what does not fit is cut
// off at the control's border. A sunken one has a thin sunken frame.
class StaticText final : public QFrame {
 public:
  StaticText(const QString& text, bool wraps, bool sunken, QWidget* parent);

  const QString& text() const { return text_; }
  bool wraps() const { return wraps_; }
  // Shows `text` from the next paint on.
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  bool wraps_;
};

}  // namespace platform::qt
