/*
 * Turns a fatal signal into a readable report: the reason, the registers and the call stack,
 * written in that order into a buffer the caller provides. All parts append to one SignalSafeText
 * over that buffer, and this code allocates no memory of its own, since the heap may be unusable
 * after a fault. Names come from constant tables and the registers from the context passed to the
 * signal handler. PrepareFaultText belongs at program start, before any fault has to be reported.
 */
#include "common/fault_text.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>

#include "common/signal_safe_text.h"

namespace dvr {

namespace {

constexpr int kMaxFrames = 64;

struct Named {
  int value;
  const char* name;
};

const char* Lookup(const Named* table, std::size_t count, int value) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].value == value) return table[i].name;
  }
  return nullptr;
}

// Takes the row count from the array type, so a table can grow without a separate count to update.
template <std::size_t N>
const char* Lookup(const Named (&table)[N], int value) {
  return Lookup(table, N, value);
}

const Named kSignals[] = {
    {SIGSEGV, "SIGSEGV (invalid memory reference)"},
    {SIGBUS, "SIGBUS (bus error)"},
    {SIGFPE, "SIGFPE (arithmetic exception)"},
    {SIGILL, "SIGILL (illegal instruction)"},
    {SIGABRT, "SIGABRT (abort)"},
};

// Code numbers are reused between signals: 1 is SEGV_MAPERR for SIGSEGV but BUS_ADRALN for SIGBUS.
// Each signal therefore needs its own table.
const Named kSegvCodes[] = {{SEGV_MAPERR, "SEGV_MAPERR"}, {SEGV_ACCERR, "SEGV_ACCERR"}};
const Named kBusCodes[] = {
    {BUS_ADRALN, "BUS_ADRALN"}, {BUS_ADRERR, "BUS_ADRERR"}, {BUS_OBJERR, "BUS_OBJERR"}};
const Named kFpeCodes[] = {{FPE_INTDIV, "FPE_INTDIV"}, {FPE_INTOVF, "FPE_INTOVF"},
                           {FPE_FLTDIV, "FPE_FLTDIV"}, {FPE_FLTOVF, "FPE_FLTOVF"},
                           {FPE_FLTUND, "FPE_FLTUND"}, {FPE_FLTRES, "FPE_FLTRES"},
                           {FPE_FLTINV, "FPE_FLTINV"}, {FPE_FLTSUB, "FPE_FLTSUB"}};
const Named kIllCodes[] = {{ILL_ILLOPC, "ILL_ILLOPC"}, {ILL_ILLOPN, "ILL_ILLOPN"},
                           {ILL_ILLADR, "ILL_ILLADR"}, {ILL_ILLTRP, "ILL_ILLTRP"},
                           {ILL_PRVOPC, "ILL_PRVOPC"}, {ILL_PRVREG, "ILL_PRVREG"},
                           {ILL_COPROC, "ILL_COPROC"}, {ILL_BADSTK, "ILL_BADSTK"}};

const char* CodeName(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return Lookup(kSegvCodes, code);
    case SIGBUS:
      return Lookup(kBusCodes, code);
    case SIGFPE:
      return Lookup(kFpeCodes, code);
    case SIGILL:
      return Lookup(kIllCodes, code);
    default:
      return nullptr;
  }
}

// Writes one line such as "SIGSEGV (invalid memory reference) at ..., code 1 (SEGV_MAPERR), thread
// ...". Without info it ends after the signal's name.
void AppendReason(SignalSafeText& out, int signal, const siginfo_t* info) {
  const char* name = Lookup(kSignals, signal);
  if (name != nullptr) {
    out.Append(name);
  } else {
    out.Append("signal ").AppendDecimal(signal);
  }
  if (info == nullptr) return;
  // The members of siginfo_t share storage, so the sign of si_code decides which may be read: the
  // sender's id for zero or below, the fault address above.
  if (info->si_code <= 0) {
    // Sent by kill(), raise() or abort(): there is no fault address.
    out.Append(", code ").AppendDecimal(info->si_code);
    out.Append(" (sent by process ").AppendDecimal(info->si_pid).Append(")");
  } else {
    out.Append(" at ").AppendHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    out.Append(", code ").AppendDecimal(info->si_code);
    // A positive code missing from the tables, such as SI_KERNEL (128), is given as a number only.
    if (const char* code = CodeName(signal, info->si_code)) {
      out.Append(" (").Append(code).Append(")");
    }
  }
  // The thread id is asked for by system call and names the thread that runs the formatting.
  out.Append(", thread ").AppendDecimal(static_cast<std::int64_t>(syscall(SYS_gettid)));
}

struct NamedRegister {
  const char* name;
  std::uint64_t value;
};

void AppendRegisterTable(SignalSafeText& out, const NamedRegister* regs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out.Append(regs[i].name).AppendChar('=').AppendHex(regs[i].value);
    // Three registers to a line, and the last one ends its line even when the row is short: 21
    // registers give seven full rows, 34 give eleven and a row of one.
    out.AppendChar((i % 3 == 2 || i + 1 == count) ? '\n' : ' ');
  }
}

void AppendRegisters(SignalSafeText& out, const void* context) {
  if (context == nullptr) {
    out.Append("(no register context)\n");
    return;
  }
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  // greg_t is signed; the cast keeps the bits, so high addresses print as plain hex.
  auto r = [g](int index) { return static_cast<std::uint64_t>(g[index]); };
  const NamedRegister regs[] = {
      {"RAX", r(REG_RAX)}, {"RBX", r(REG_RBX)}, {"RCX", r(REG_RCX)}, {"RDX", r(REG_RDX)},
      {"RSI", r(REG_RSI)}, {"RDI", r(REG_RDI)}, {"RBP", r(REG_RBP)}, {"RSP", r(REG_RSP)},
      {"RIP", r(REG_RIP)}, {"R8 ", r(REG_R8)},  {"R9 ", r(REG_R9)},  {"R10", r(REG_R10)},
      {"R11", r(REG_R11)}, {"R12", r(REG_R12)}, {"R13", r(REG_R13)}, {"R14", r(REG_R14)},
      {"R15", r(REG_R15)}, {"EFL", r(REG_EFL)}, {"ERR", r(REG_ERR)}, {"TRP", r(REG_TRAPNO)},
      {"CR2", r(REG_CR2)},
  };
  AppendRegisterTable(out, regs, sizeof regs / sizeof regs[0]);
#elif defined(__aarch64__)
  // Names are padded to three characters to keep the columns aligned.
  static const char* const kNames[31] = {"X0 ", "X1 ", "X2 ", "X3 ", "X4 ", "X5 ", "X6 ", "X7 ",
                                         "X8 ", "X9 ", "X10", "X11", "X12", "X13", "X14", "X15",
                                         "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
                                         "X24", "X25", "X26", "X27", "X28", "FP ", "LR "};
  NamedRegister regs[34];
  for (int i = 0; i < 31; ++i) regs[i] = {kNames[i], uc->uc_mcontext.regs[i]};
  regs[31] = {"SP ", uc->uc_mcontext.sp};
  regs[32] = {"PC ", uc->uc_mcontext.pc};
  regs[33] = {"PST", uc->uc_mcontext.pstate};
  AppendRegisterTable(out, regs, 34);
#else
  (void)uc;
  out.Append("(register dump not available on this architecture)\n");
#endif
}

// One line a frame, as backtrace_symbols_fd writes them:
// "module(symbol+0xoffset) [0xaddress]".
void AppendCallStack(SignalSafeText& out) {
  // The frame array lies on the stack, and deeper stacks are cut at kMaxFrames.
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  out.Append("\n - Call stack\n\n");
  for (int i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    Dl_info where{};
    // Frames that belong to no known module skip this part and show only their address.
    if (dladdr(frames[i], &where) != 0 && where.dli_fname != nullptr) {
      out.Append(where.dli_fname).AppendChar('(');
      // The offset counts from the module's load address unless a symbol is found, then from the
      // symbol. With a symbol at 0x401000, address 0x401020 gives an offset of 0x20.
      std::uintptr_t base = reinterpret_cast<std::uintptr_t>(where.dli_fbase);
      if (where.dli_sname != nullptr) {
        out.Append(where.dli_sname);
        base = reinterpret_cast<std::uintptr_t>(where.dli_saddr);
      }
      out.AppendChar('+').AppendHex(address - base, 1).Append(") ");
    }
    out.AppendChar('[').AppendHex(address).Append("]\n");
  }
}

}  // namespace

std::size_t FormatFaultText(int signal, const siginfo_t* info, const void* context, char* buffer,
                            std::size_t capacity) {
  SignalSafeText out(buffer, capacity);
  AppendReason(out, signal, info);
  out.Append("\n\n - Registers\n\n");
  AppendRegisters(out, context);
  AppendCallStack(out);
  return out.Size();
}

// The first backtrace call may load the unwinder library, which can allocate memory. Making that
// call early, outside a signal handler, gets it done before AppendCallStack needs it.
void PrepareFaultText() {
  void* frames[2];
  backtrace(frames, 2);
}

}  // namespace dvr
