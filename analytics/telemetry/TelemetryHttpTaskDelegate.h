/*
 * Lets a subclass override just the outcomes it cares about, as each hook has an empty body
 * instead of being pure virtual.
 */
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

// Forward declarations suffice for references to RefPtr, and the task's header includes this one,
// so including it here would make a cycle.
class TelemetryHttpAsyncTask;
class TelemetryHTTPResponse;

// Who hears how an analytics request ended. Each outcome is optional: the defaults ignore it.
class TelemetryHttpTaskDelegate : public Ref {
public:
    virtual void requestSuccessful(const RefPtr<TelemetryHttpAsyncTask>& task,
                                   const RefPtr<TelemetryHTTPResponse>& response) {
        (void)task;
        (void)response;
    }
    virtual void requestDidFail(const RefPtr<TelemetryHttpAsyncTask>& task,
                                const RefPtr<TelemetryHTTPResponse>& response) {
        (void)task;
        (void)response;
    }
    virtual void requestDidCancel(const RefPtr<TelemetryHttpAsyncTask>& task,
                                  const RefPtr<TelemetryHTTPResponse>& response) {
        (void)task;
        (void)response;
    }
};
