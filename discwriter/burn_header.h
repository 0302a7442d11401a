#pragma once
// CBurnHeader: the white band at the top of the burn dialog with its grey
// line at y 50 and the title "CD Burning" at (15, 10).

class QPainter;
class QWidget;

class CBurnHeader {
 public:
  void Draw(QPainter& painter, const QWidget& dialog) const;
};
