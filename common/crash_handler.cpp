#include "common/crash_handler.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>

#include "common/fault_text.h"
#include "common/signal_safe_clock.h"

namespace dvr {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kAltStackSize = 64 * 1024;
// How long a second faulting thread waits for the report of the first before
// it ends the process itself (a client that hangs in OnCrash).
constexpr int kReportWaitSeconds = 10;

std::atomic<CCrashClient*> g_client{nullptr};
std::atomic<bool> g_installed{false};
// The thread id of the thread that reports the fault; 0 while none does.
std::atomic<long> g_reporter{0};
static_assert(std::atomic<long>::is_always_lock_free);
static_assert(std::atomic<CCrashClient*>::is_always_lock_free);

// The fault text, built in place: no allocation happens in the handler.
char g_faultText[32 * 1024];

long CurrentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

[[noreturn]] void EndProcess(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

[[noreturn]] void WaitForProcessEnd(int signal) {
  for (int i = 0; i < kReportWaitSeconds * 10; ++i) {
    timespec tenth{0, 100 * 1000 * 1000};
    nanosleep(&tenth, nullptr);
  }
  EndProcess(signal);
}

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written <= 0) return;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

void OnFaultSignal(int signal, siginfo_t* info, void* context) {
  const long self = CurrentThreadId();
  long none = 0;
  if (!g_reporter.compare_exchange_strong(none, self)) {
    if (none == self) EndProcess(signal);  // a fault while reporting
    WaitForProcessEnd(signal);             // another thread reports
  }
  const std::size_t length =
      FormatFaultText(signal, info, context, g_faultText, sizeof g_faultText);
  if (CCrashClient* client = g_client.load()) {
    client->OnCrash(std::string_view(g_faultText, length));
  } else {
    WriteAll(STDERR_FILENO, g_faultText, length);
    WriteAll(STDERR_FILENO, "\n", 1);
  }
  EndProcess(signal);
}

struct AlternateStack {
  void* memory = nullptr;
  std::size_t size = 0;

  AlternateStack() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size = kAltStackSize + page;
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      memory = nullptr;
      return;
    }
    // A guard page below the stack turns an overrun into a fault.
    mprotect(memory, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = kAltStackSize;
    sigaltstack(&stack, nullptr);
  }

  ~AlternateStack() {
    if (memory == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory, size);
  }
};

void InstallHandlers() {
  PrepareFaultText();
  PrepareLocalTimeOffset();
  struct sigaction action {};
  action.sa_sigaction = OnFaultSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // While one fault is handled, the other fault signals of the same thread
  // are held back; a synchronous fault then ends the process at once.
  for (int signal : kFaultSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kFaultSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

void SetCrashClient(CCrashClient* client) { g_client.store(client); }

CCrashHandler::CCrashHandler() {
  PrepareThread();
  if (!g_installed.exchange(true)) InstallHandlers();
}

CCrashHandler::~CCrashHandler() = default;

void CCrashHandler::PrepareThread() {
  thread_local AlternateStack stack;
  (void)stack;
}

}  // namespace dvr
