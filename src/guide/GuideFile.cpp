/*
 * Reads a guide file in 256 KiB chunks and streams it into an XmltvReader, detecting gzip from the
 * first two bytes of the file rather than from its name. ReadGuideFile runs the loop: it checks
 * for cancellation, reads a chunk and passes it to GuideInput, which forwards plain bytes as they
 * are or inflates packed ones into its own buffer and forwards the output. GuideInput counts what
 * has been unpacked and refuses the file once that passes UnpackLimits. End must follow the last
 * chunk, so that a cut-off gzip member or a cut-off document is reported.
 */
#include "guide/GuideFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "os/ErrorText.h"
#include "os/UniqueFd.h"

namespace guide {

namespace {

constexpr std::size_t ChunkSize = std::size_t{256} * 1024;

// Hands the bytes of the file to the reader, unpacking them on the way when they are gzip.
class GuideInput {
public:
    GuideInput(XmltvReader& reader, UnpackLimits limits) : reader_(reader), limits_(limits) {}
    ~GuideInput() {
        if (inflating_) inflateEnd(&stream_);
    }
    GuideInput(const GuideInput&) = delete;
    GuideInput& operator=(const GuideInput&) = delete;

    // The next bytes of the file; false with Error() set once the guide cannot be used.
    bool Take(const unsigned char* data, std::size_t size, std::uint64_t readSoFar) {
        if (!decided_) {
            decided_ = true;
            // Only the first chunk decides, so a file whose first read returns a single byte is
            // taken as plain.
            packed_ = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
            if (packed_) {
                // 16 + window bits: gzip framing.
                if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) return Fail("cannot unpack");
                // Set only after a successful init, so the destructor ends only a stream that was
                // set up.
                inflating_ = true;
            }
        }
        if (!packed_) return Feed(reinterpret_cast<const char*>(data), size, false);
        stream_.next_in = const_cast<unsigned char*>(data);
        stream_.avail_in = unsigned(size);
        while (stream_.avail_in > 0) {
            if (memberEnded_) {
                // Another gzip member follows (concatenated files are one file to gzip).
                inflateReset(&stream_);
                memberEnded_ = false;
            }
            stream_.next_out = out_.data();
            stream_.avail_out = unsigned(out_.size());
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return Fail("the packed guide is damaged");
            const std::size_t produced = out_.size() - stream_.avail_out;
            unpacked_ += produced;
            // Example: after 64 KiB read with MaxRatio 100, up to 6,553,600 unpacked bytes are
            // allowed; the ratio is only applied past 1 MiB of output, so a small file that packs
            // well is not refused for its ratio alone.
            if (unpacked_ > limits_.MaxUnpacked ||
                (unpacked_ > (1u << 20) && unpacked_ > readSoFar * limits_.MaxRatio))
                return Fail("the packed guide unpacks to far more than a guide can be: refused");
            if (!Feed(reinterpret_cast<const char*>(out_.data()), produced, false)) return false;
            memberEnded_ = status == Z_STREAM_END;
            // Z_BUF_ERROR with no output means inflate could make no progress, so the loop stops
            // instead of repeating the same call.
            if (status == Z_BUF_ERROR && produced == 0) break;
        }
        return true;
    }

    bool End() {
        // A packed file is whole only if its last member reached Z_STREAM_END; plain files go
        // straight to the reader's final call.
        if (packed_ && !memberEnded_)
            return Fail("the packed guide ends in the middle: it did not arrive whole");
        return Feed(nullptr, 0, true);
    }

    // An unpacking error is reported before the reader's own message.
    const std::string& Error() const { return error_.empty() ? reader_.Error() : error_; }

private:
    bool Feed(const char* data, std::size_t size, bool last) {
        return reader_.Feed(data, size, last);
    }
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    XmltvReader& reader_;
    UnpackLimits limits_;
    z_stream stream_{};
    bool decided_ = false, packed_ = false, inflating_ = false, memberEnded_ = false;
    std::uint64_t unpacked_ = 0;
    std::vector<unsigned char> out_ = std::vector<unsigned char>(ChunkSize);
    std::string error_;
};

}  // namespace

GuideReadResult ReadGuideFile(const std::string& path, const std::vector<GuideStation>& stations,
                              GuideWindow window, const std::atomic<bool>* cancel,
                              UnpackLimits limits) {
    GuideReadResult result;
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        result.Error = "cannot open \"" + path + "\": " + os::ErrorText(errno);
        return result;
    }
    XmltvReader reader(stations, window);
    GuideInput input(reader, limits);
    std::vector<unsigned char> buffer(ChunkSize);
    bool fine = true;
    for (;;) {
        // Checked before each read, so once `cancel` is set only the chunk already being handled
        // is still processed.
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            result.Error = "cancelled";
            return result;
        }
        const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.Error = "cannot read \"" + path + "\": " + os::ErrorText(errno);
            return result;
        }
        if (n == 0) {
            fine = input.End();
            break;
        }
        // Counted before Take, so the ratio check includes the packed bytes of this chunk.
        result.BytesRead += std::uint64_t(n);
        if (!input.Take(buffer.data(), std::size_t(n), result.BytesRead)) {
            fine = false;
            break;
        }
    }
    // The counts are filled in even when the guide is refused below.
    result.Channels = reader.ChannelsSeen();
    result.Programmes = reader.ProgrammesSeen();
    result.Kept = reader.ProgrammesKept();
    if (!fine) {
        result.Error = input.Error();
        return result;
    }
    // A well-formed guide that matched none of the stations is an error, and no guide is built.
    if (result.Kept == 0) {
        result.Error = "the guide has no programmes for any station of the list";
        return result;
    }
    result.Guide = reader.Finish();
    return result;
}

}  // namespace guide
