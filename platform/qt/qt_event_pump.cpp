// Only the time-bounded processing of events for the Qt backend.
#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <utility>

namespace platform::qt {
namespace {

// Often enough for the status line to follow the work, rarely enough to cost it nothing.
constexpr qint64 kPumpIntervalMs = 50;

QElapsedTimer sinceLastPump;
bool pumping = false;
std::function<void()> beforeEachPump;

}  // namespace

void PumpEvents() {
  if (pumping || (sinceLastPump.isValid() && sinceLastPump.elapsed() < kPumpIntervalMs)) return;
  pumping = true;
  if (beforeEachPump) beforeEachPump();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  pumping = false;
  sinceLastPump.start();
}

bool Pumping() { return pumping; }

void SetBeforePump(std::function<void()> beforePump) { beforeEachPump = std::move(beforePump); }

void RunBeforePumpSoon() {
  QTimer::singleShot(0, [] {
    if (beforeEachPump) beforeEachPump();
  });
}

}  // namespace platform::qt
