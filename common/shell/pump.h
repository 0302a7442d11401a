#pragma once
// One pass of the calling thread's event loop: the Qt events that wait,
// window messages of the thread's endpoints included. It is the pump of a
// bounded wait that must keep the window alive, for example
//   WaitForThreadPumping(&worker, 3000, shell::PumpMessages);

namespace shell {

void PumpMessages();

}  // namespace shell
