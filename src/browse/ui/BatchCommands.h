#pragma once
// The batch commands' runner and the archive path question (see BatchCommands.cpp).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

class CRunningJob;

// Runs step(0) .. step(count - 1) on a worker thread under the busy cursor and the status-bar
// progress (string `textId`), keeping the interface painted; Esc, or a close that asks `job` to
// stop, stops after the current step; other input is dropped. Returns the number of steps run.
size_t RunBatchSteps(uint32_t textId, size_t count, const std::function<void(size_t index)>& step,
                     const CRunningJob* job = nullptr);
// Tests: called on the worker after each step with the count done, before the next step and
// before its stop is looked at: a test holds a batch there until it has acted on the windows.
void SetBatchStepHook(std::function<void(size_t done)> hook);

// Where the archive of Alt+A goes (tests answer it): the proposed path in, the chosen one out,
// empty when cancelled.
using BatchArchiveChooser = std::function<QString(const QString& proposed)>;
void SetBatchArchiveChooser(BatchArchiveChooser chooser);
