#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/Bitmap32.h"

namespace skin {

// Decodes the twins of a skin's pictures (see SkinImageCache) on a thread of its own while the
// load reads the rest, so a skin that ships them loads at twice the density in about the time
// of its pictures alone. Only the decoding runs there: the files are read, and the load's budget
// charged, by the loading thread. Finish attaches what decoded to its pictures.
class TwinDecoder {
public:
    // Decodes a twin's bytes: the picture, or an exception whose text says what is wrong.
    using Decode = std::function<platform::Bitmap32(std::span<const std::uint8_t>)>;

    TwinDecoder() = default;
    TwinDecoder(const TwinDecoder&) = delete;
    TwinDecoder& operator=(const TwinDecoder&) = delete;
    ~TwinDecoder();

    // `bytes`: a view of `storage` or of bytes that outlive the decoder (a packed skin's item).
    void Add(std::string name, std::shared_ptr<platform::Bitmap32> picture,
             std::vector<std::uint8_t> storage, std::span<const std::uint8_t> bytes, Decode decode);

    // Waits for the decoding; each twin becomes its picture's denser rendition, and one that did
    // not decode is passed over with a line on stderr.
    void Finish();

private:
    struct Job {
        std::string Name;
        std::shared_ptr<platform::Bitmap32> Picture;
        std::vector<std::uint8_t> Storage;
        std::span<const std::uint8_t> Bytes;
        Decode Decoder;
        platform::Bitmap32 Twin;
        std::string Problem;
    };
    void Work();
    void Stop();

    std::vector<std::unique_ptr<Job>> jobs_;  // every job, in the order they came
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> waiting_;
    bool closing_ = false;
    std::thread worker_;
};

}  // namespace skin
