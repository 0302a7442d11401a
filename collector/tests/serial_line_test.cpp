// Serial line settings: the SetupCollector indexes through their tables,
// and the termios attributes they leave on a terminal.

#include "collector/serial_line.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "collector/tests/pty_pair.h"

using namespace collector;

// The five bytes are positions in separate tables, not values: parity 2 gives 'E', baud 1 gives
// 4800, stop 0 gives 10, flow 1 gives XonXoff and data 2 gives 7.
TEST(SerialLine, IndexesExpandThroughTheirTables) {
  const uint8_t indexes[5] = {2, 1, 0, 1, 2};  // parity, baud, stop, flow, data
  const std::optional<SerialLine> line = ExpandSerialSettings(indexes);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->parity, 'E');
  EXPECT_EQ(line->baud, 4800);
  // Stop bits are held in tenths, so that one and a half fits an integer as 15.
  EXPECT_EQ(line->stopTenths, 10);
  EXPECT_EQ(line->flow, Flow::XonXoff);
  EXPECT_EQ(line->dataBits, 7);
  // The text names four of the five settings; the flow is left out of it.
  EXPECT_EQ(SerialSettingsText(*line), "baud=4800 parity=E data=7 stop=1");
}

TEST(SerialLine, EveryBaudIndexHasItsSpeedAndATermiosForm) {
  const int bauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
  const speed_t speeds[] = {B2400,  B4800,   B9600,   B19200,  B38400,
                            B57600, B115200, B230400, B460800, B921600};
  for (uint8_t index = 0; index < 10; ++index) {
    // Only the baud index moves; the other four stay at accepted values, so a refusal here can
    // only come from the baud table.
    const uint8_t indexes[5] = {0, index, 0, 0, 3};
    const std::optional<SerialLine> line = ExpandSerialSettings(indexes);
    ASSERT_TRUE(line) << int(index);
    EXPECT_EQ(line->baud, bauds[index]) << int(index);
    // The base is all zero, so the speed found afterwards must have been set from the line.
    termios base{};
    const termios t = SerialTermios(*line, base);
    EXPECT_EQ(cfgetospeed(&t), speeds[index]) << bauds[index];
  }
}

TEST(SerialLine, IndexesOutsideTheTablesAreRefused) {
  // Each of the first five rows puts one index just past its table and leaves the others valid,
  // which pins the table sizes at 5, 10, 3, 3 and 4. The last row is out of range everywhere.
  const uint8_t cases[][5] = {{5, 0, 0, 0, 0}, {0, 10, 0, 0, 0}, {0, 0, 3, 0, 0},
                              {0, 0, 0, 3, 0}, {0, 0, 0, 0, 4}, {15, 15, 15, 15, 15}};
  for (const auto& indexes : cases)
    EXPECT_FALSE(ExpandSerialSettings(indexes))
        << int(indexes[0]) << int(indexes[1]) << int(indexes[2]) << int(indexes[3]) << int(indexes[4]);
  // The highest index of each table together, one below the refused values above, is still
  // accepted.
  const uint8_t last[5] = {4, 9, 2, 2, 3};
  const std::optional<SerialLine> line = ExpandSerialSettings(last);
  ASSERT_TRUE(line);
  EXPECT_EQ(SerialSettingsText(*line), "baud=921600 parity=S data=8 stop=2");
  // 15 tenths is written as "1.5", while 10 and 20 are written without a decimal part.
  EXPECT_EQ(SerialSettingsText({'N', 9600, 15, Flow::None, 8}), "baud=9600 parity=N data=8 stop=1.5");
}

// The expected flags are compared after masking, so a 0 in parity or stop demands that those bits
// are clear, not that they are ignored.
struct TermiosCase {
  SerialLine line;
  speed_t speed;
  tcflag_t size, parity, stop;
  bool xon, rtscts;
};
// Space parity is PARENB with CMSPAR, and mark parity adds PARODD. The row with 15 tenths expects
// CSTOPB just as two stop bits do, since termios has no separate flag for one and a half.
const TermiosCase kTermiosCases[] = {
    {{'N', 9600, 10, Flow::None, 8}, B9600, CS8, 0, 0, false, false},
    {{'E', 4800, 10, Flow::XonXoff, 7}, B4800, CS7, PARENB, 0, true, false},
    {{'O', 115200, 20, Flow::Hardware, 8}, B115200, CS8, PARENB | PARODD, CSTOPB, false, true},
    {{'S', 2400, 15, Flow::None, 5}, B2400, CS5, PARENB | CMSPAR, CSTOPB, false, false},
    {{'M', 921600, 10, Flow::None, 6}, B921600, CS6, PARENB | PARODD | CMSPAR, 0, false, false},
};

TEST(SerialLine, AttributesCarryTheLineAndThenTheFlow) {
  termios base{};
  base.c_iflag = IXON | IXOFF | IXANY;  // flow a terminal had before is replaced
  // These bits are set beforehand so that the first case, 8 data bits with no parity, one stop bit
  // and no flow, fails if the old flags are merely added to instead of cleared.
  base.c_cflag = CRTSCTS | CSTOPB | PARENB;
  for (const TermiosCase& c : kTermiosCases) {
    const termios tio = SerialTermios(c.line, base);
    const std::string what = SerialSettingsText(c.line);
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << what;
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << what;
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size) << what;
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << what;
    EXPECT_EQ(tio.c_cflag & CSTOPB, c.stop) << what;
    EXPECT_EQ((tio.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xon) << what;
    EXPECT_EQ((tio.c_iflag & IXANY), 0u) << what;
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtscts) << what;
    // The base has neither bit, so both must be added: CREAD enables the receiver and CLOCAL
    // ignores the modem control lines.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD)) << what;
  }
}

// A pseudo-terminal keeps the speed, stop bits and flow it is given (it
// holds 8 bits without parity whatever it is told).
TEST(SerialLine, TerminalReadsBackItsSpeedStopBitsAndFlow) {
  for (const TermiosCase& c : kTermiosCases) {
    // A new terminal for each case keeps one case from passing on attributes left by the one
    // before.
    PtyPair pty;
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int fd = ::open(pty.slaveName().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(ApplySerialLine(fd, c.line));
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    const std::string what = SerialSettingsText(c.line);
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << what;
    EXPECT_EQ(tio.c_cflag & CSTOPB, c.stop) << what;
    EXPECT_EQ((tio.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xon) << what;
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtscts) << what;
    ::close(fd);
  }
}
