// RemoteGate: the recorder's network server.

#include "remotegate/rgate_app.h"

int main(int argc, char** argv) { return rgate::CRemoteGateApp().Run(argc, argv); }
