#pragma once
// A capture back end without a media framework: a camera that runs as told
// and whose newest frame is what its owner gives, so that window and snapshot
// code can be tested (and measured) on frames made to order. Nothing streams;
// no handler is ever called.

#include "platform/capture/Capture.h"

#include <functional>
#include <utility>
#include <vector>

class NullCaptureBackend final : public CaptureBackend {
public:
    // Running from the start when `newest` is given: each NewestFrame() call
    // gives what it returns.
    explicit NullCaptureBackend(std::function<VideoFrame()> newest = nullptr)
        : newest_(std::move(newest)), running_(newest_ != nullptr) {}

    // Devices() as listed; Start runs whichever of them is asked for.
    std::vector<CaptureDevice> devices;

    void RefreshDevices() override {}
    const std::vector<CaptureDevice> &Devices() const override { return devices; }
    void Start(int, int) override { running_ = true; }
    void Stop() override {
        running_ = false;
        recording_ = false;
    }
    bool IsRunning() const override { return running_; }
    void SetDisplaySize(QSize) override {}
    void StartRecording(const QString &, RecordingHandlers) override { recording_ = running_; }
    void StopRecording() override { recording_ = false; }
    bool IsRecording() const override { return recording_; }
    VideoFrame NewestFrame() const override { return running_ && newest_ ? newest_() : VideoFrame(); }

private:
    std::function<VideoFrame()> newest_;
    bool running_ = false;
    bool recording_ = false;
};
