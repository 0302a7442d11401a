// The numeric spin edit with a value range: typed digits judged by the text
// with the digit at its end, steps outside the range left out, and the
// change notice for every digit taken and every step.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/facekit/tests/test_support.h"
#include "skinctl/num_edit.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/spin.h"

namespace skinctl {
namespace {

TEST(RangedNumber, TypedDigitsStayInTheRange) {
  facekit_test::App();
  struct Case {
    float minimum, maximum;
    const char* text;
    int caret;  // -1: at the end
    int decimals;
    char digit;
    const char* after;
    int notices;
  } cases[] = {
      {1, 12, "1", -1, 0, '2', "12", 1},
      {1, 12, "12", -1, 0, '3', "12", 0},
      {2000, 3000, "2024", -1, 0, '0', "2024", 0},
      {2000, 3000, "200", -1, 0, '5', "2005", 1},
      {2000, 3000, "", -1, 0, '2', "", 0},
      // In the middle: "190" is above 150 although "109" would not be.
      {0, 150, "19", 1, 1, '0', "19", 0},
      {0, 150, "14", 1, 1, '0', "104", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " + " + c.digit);
    QWidget parent;
    CNumSpinEdit edit;
    ASSERT_TRUE(edit.Create(QRect(0, 0, 80, 24), &parent, 1039));
    edit.SetDecimals(c.decimals);
    edit.SetRange(c.minimum, c.maximum);
    int notices = 0;
    edit.SetChangeNotice([&] { ++notices; });
    edit.Edit().setText(c.text);
    if (c.caret >= 0) edit.Edit().setCursorPosition(c.caret);
    QTest::keyClick(&edit.Edit(), c.digit);
    EXPECT_EQ(edit.Edit().text().toStdString(), c.after);
    EXPECT_EQ(notices, c.notices);
  }
}

TEST(RangedNumber, StepsOutsideTheRangeLeaveTheValueAndStillNotify) {
  facekit_test::App();
  struct Case {
    float value;
    int key;
    const char* after;
  } cases[] = {{59, Qt::Key_Up, "59"}, {58, Qt::Key_Up, "59"}, {0, Qt::Key_Down, "0"}, {5, Qt::Key_PageUp, "15"},
               {55, Qt::Key_PageUp, "55"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QWidget parent;
    CNumSpinEdit edit;
    ASSERT_TRUE(edit.Create(QRect(0, 0, 80, 24), &parent, 1005));
    edit.SetStep(1.0f);
    edit.SetRange(0, 59);
    edit.SetValue(c.value);
    int notices = 0;
    edit.SetChangeNotice([&] { ++notices; });
    QTest::keyClick(&edit.Edit(), Qt::Key(c.key));
    EXPECT_EQ(edit.Edit().text().toStdString(), c.after);
    EXPECT_EQ(notices, 1);
  }
  // Without a range nothing is bounded (the other programs' controls).
  QWidget parent;
  CNumSpinEdit free;
  ASSERT_TRUE(free.Create(QRect(0, 0, 80, 24), &parent, 7));
  free.SetValue(100);
  QTest::keyClick(&free.Edit(), Qt::Key_Up);
  QTest::keyClick(&free.Edit(), '7');
  EXPECT_EQ(free.Edit().text(), "1017");
}

}  // namespace
}  // namespace skinctl
