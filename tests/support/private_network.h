// Whether a test program may use the network it needs: its own namespace and the log socket's ports.
#pragma once

#include <string>

// Empty when this test program runs in a network namespace of its own in which one of the log
// socket's ports (127.0.0.1:122-137) can be bound; otherwise the reason, for the test to report
// as it skips. Opening the log socket without them would end the whole program (with status 0).
std::string WhyNoPrivateLogPorts();
