#pragma once
// One step of a window's receive loop, shared by the full and the mini-quote loop: pops the
// window's queued messages and hands each to dispatch, logging and skipping one whose handling
// throws, frees it, and stops when the queue is empty or the budget since the last reset is
// used up. A step started while another runs (a handler spinning a nested event loop) does
// nothing, so messages are never handled out of order.

#include <QtCore/QString>

#include <functional>

class MsgPacket;

struct ReceiveStep
{
    QString loopName;     // names the loop in the log
    int budget = 50;      // messages between two resets of the counter
    int msgCount = 0;     // carried over between steps
    bool inStep = false;

    // Returns how many messages it handled.
    int run(int windowIndex, const std::function<void(MsgPacket &)> &dispatch);
};
