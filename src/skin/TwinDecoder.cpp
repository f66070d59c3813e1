/*
 * Decodes queued twin pictures on one worker thread, started by the first Add of a round, and at
 * Finish joins it, decodes whatever is left and hands each result to its picture. waiting_ holds
 * raw pointers into jobs_ under mutex_; they stay valid as jobs_ grows because each Job lives on
 * the heap.
 */
#include "skin/TwinDecoder.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

namespace skin {

TwinDecoder::~TwinDecoder() { Stop(); }

void TwinDecoder::Add(std::string name, std::shared_ptr<platform::Bitmap32> picture,
                      std::vector<std::uint8_t> storage, std::span<const std::uint8_t> bytes,
                      Decode decode) {
    auto job = std::make_unique<Job>();
    job->Name = std::move(name);
    job->Picture = std::move(picture);
    // When bytes starts at storage's buffer, the job views its own moved copy of the storage in
    // full rather than the moved-from vector.
    const bool ownBytes = !storage.empty() && bytes.data() == storage.data();
    job->Storage = std::move(storage);
    job->Bytes = ownBytes ? std::span<const std::uint8_t>(job->Storage) : bytes;
    job->Decoder = std::move(decode);
    Job* waiting = job.get();
    jobs_.push_back(std::move(job));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(waiting);
    }
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            // No thread to be had: decoded here, at Finish.
            return;
        }
    }
    wake_.notify_one();
}

void TwinDecoder::Work() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Wakes on a new job or on closing; when closing it keeps draining until the queue is
            // empty, so Stop waits for every queued decode.
            wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            job = waiting_.front();
            waiting_.pop_front();
        }
        try {
            // Decoding runs outside the lock, so Add can queue meanwhile.
            job->Twin = job->Decoder(job->Bytes);
        } catch (const std::exception& e) {
            job->Problem = e.what();
        }
    }
}

void TwinDecoder::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void TwinDecoder::Finish() {
    Stop();
    Work();  // what a missing thread left waiting is decoded here (closing: it returns when done)
    for (const std::unique_ptr<Job>& job : jobs_) {
        if (job->Problem.empty() && !job->Twin.Empty()) {
            job->Picture->SetDenser(std::move(job->Twin));
            continue;
        }
        std::fprintf(stderr, "telvaro: skin picture %s passed over: %s\n", job->Name.c_str(),
                     job->Problem.empty() ? "no pixels" : job->Problem.c_str());
    }
    jobs_.clear();
    // Reset so a later round's worker waits for jobs instead of leaving at once.
    closing_ = false;
}

}  // namespace skin
