/*
 * Unpacks a packed skin held in memory. It checks the magic, reads a little-endian entry count,
 * then reads each entry as a name length, a name, a declared size and a zlib stream that is
 * inflated in 64 KiB chunks. A bounds-checked Reader walks the bytes, and InflateEntry moves it
 * past exactly the input each stream used, so the next entry's header is found. Every inflated
 * byte is charged to one LoadBudget, so its limit can stop the whole load. The first entry named
 * OPTIONS.DAT (any case) becomes the description and every other entry becomes an image item.
 */
#include "skin/PackedSkin.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace skin {

namespace {

constexpr std::string_view Magic = "Tsrf";

// A bounds-checked cursor over the packed bytes.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Remaining() const { return data_.size() - pos_; }
    std::size_t Position() const { return pos_; }
    std::span<const std::uint8_t> Rest() const { return data_.subspan(pos_); }
    // Skip clamps at the end, so the position never passes the data and any later read throws
    // instead of reading out of bounds.
    void Skip(std::size_t count) { pos_ += std::min(count, Remaining()); }

    std::int32_t ReadInt32(const char* what) {
        if (Remaining() < 4)
            throw EPackedSkinError(std::string("Packed skin is truncated (") + what + ")");
        // Little-endian: bytes 01 00 00 00 read as 1. Cast back to int32, a set top bit gives a
        // negative value, which the callers reject.
        std::uint32_t v = std::uint32_t(data_[pos_]) | (std::uint32_t(data_[pos_ + 1]) << 8) |
                          (std::uint32_t(data_[pos_ + 2]) << 16) |
                          (std::uint32_t(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return std::int32_t(v);
    }

    std::string ReadText(std::size_t length) {
        if (Remaining() < length) throw EPackedSkinError("Packed skin is truncated (entry name)");
        std::string text(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return text;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

struct InflateEnd {
    // zlib's internal state is freed before the struct itself, so a throw in the middle of
    // inflating releases both.
    void operator()(z_stream* s) const {
        inflateEnd(s);
        delete s;
    }
};
using InflateStream = std::unique_ptr<z_stream, InflateEnd>;

InflateStream StartInflate(const std::string& name) {
    // Value-initialised, so zalloc, zfree and opaque are null, which makes zlib use its default
    // allocator.
    auto* raw = new z_stream{};
    if (inflateInit(raw) != Z_OK) {
        delete raw;
        throw EPackedSkinError("Cannot inflate packed skin entry \"" + name + "\"");
    }
    return InflateStream(raw);
}

[[noreturn]] void InflateFailed(const std::string& name, const z_stream& stream, int code) {
    // Uses zlib's own message when it set one, else the generic text for the return code.
    std::string reason = stream.msg ? stream.msg : zError(code);
    throw EPackedSkinError("Packed skin entry \"" + name + "\" is corrupt: " + reason);
}

// Inflates one zlib stream from the reader's position and leaves the reader right behind
// the stream's end. The first `size` bytes are kept; a stream that goes on past them is read
// to its end (so that the next entry is found) and the rest is dropped. Every byte the
// stream produces, kept or not, is charged to the budget, which bounds the time a bomb can
// cost as well as the memory. The output grows with what the stream really produces, so a
// lying size costs nothing.
std::vector<std::uint8_t> InflateEntry(Reader& reader, const std::string& name, std::size_t size,
                                       LoadBudget& budget) {
    InflateStream stream = StartInflate(name);
    std::span<const std::uint8_t> input = reader.Rest();
    // zlib's avail_in is 32 bits; a skin is far below that, but cut it rather than wrap.
    std::size_t inputSize = std::min<std::size_t>(input.size(), 0x7FFFFFFF);
    stream->next_in = const_cast<Bytef*>(input.data());
    stream->avail_in = uInt(inputSize);

    std::vector<std::uint8_t> out;
    constexpr std::size_t Chunk = std::size_t{64} * 1024;
    std::vector<std::uint8_t> scratch;
    int code = Z_OK;
    while (code != Z_STREAM_END) {
        // Once `out` holds `size` bytes, output goes into a scratch chunk that is overwritten each
        // round, so the stream is still drained to its end. With size 100000, rounds fill `out` to
        // 65536 and then to 100000, and scratch is used after that.
        bool full = out.size() >= size;
        std::size_t before = out.size();
        if (full)
            scratch.resize(Chunk);
        else
            out.resize(std::min(size, before + Chunk));
        stream->next_out = full ? scratch.data() : out.data() + before;
        stream->avail_out = uInt(full ? scratch.size() : out.size() - before);
        std::size_t availBefore = stream->avail_out;
        std::size_t inputBefore = stream->avail_in;
        code = inflate(stream.get(), Z_NO_FLUSH);
        std::size_t produced = availBefore - stream->avail_out;
        // Shrinks back to what was really produced, so the zero padding from resize never stays in
        // the entry.
        if (!full) out.resize(before + produced);
        budget.ChargeBytes(name, std::int64_t(produced));
        // No output and no input consumed while input remains means inflate cannot move on, and
        // the loop would otherwise spin forever.
        if (code == Z_BUF_ERROR && produced == 0 && inputBefore == stream->avail_in &&
            stream->avail_in > 0)
            InflateFailed(name, *stream, code);
        // All input used without reaching Z_STREAM_END: the stream is cut short.
        if (code == Z_BUF_ERROR && stream->avail_in == 0)
            throw EPackedSkinError("Packed skin entry \"" + name +
                                   "\" is corrupt: the compressed data ends early");
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
            InflateFailed(name, *stream, code);
    }
    // Advances by the bytes inflate consumed, not by the declared size, landing on the next
    // entry's header.
    reader.Skip(inputSize - stream->avail_in);
    return out;
}

bool EndsWithBmp(std::string_view name) {
    // Only the last four characters are upper-cased for the comparison.
    return name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".BMP";
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    // ASCII letters only; all other bytes stay as they are.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

PackedSkin UnpackSkin(std::span<const std::uint8_t> data) {
    LoadBudget budget;
    return UnpackSkin(data, budget);
}

PackedSkin UnpackSkin(std::span<const std::uint8_t> data, LoadBudget& budget) {
    if (data.size() < Magic.size() || std::memcmp(data.data(), Magic.data(), Magic.size()) != 0)
        throw EPackedSkinError("Loaded data is not a packed Tessera file");
    Reader reader(data);
    reader.Skip(Magic.size());
    std::int32_t count = reader.ReadInt32("entry count");
    // A count of zero gives an empty skin with no description.
    if (count < 0) throw EPackedSkinError("Packed skin has a negative entry count");

    PackedSkin skin;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t nameLength = reader.ReadInt32("name length");
        // The name length is checked against the bytes left before ReadText allocates the string.
        if (nameLength < 0 || std::size_t(nameLength) > reader.Remaining())
            throw EPackedSkinError("Packed skin entry " + std::to_string(i + 1) +
                                   " has an invalid name length");
        std::string name = reader.ReadText(std::size_t(nameLength));
        std::int32_t size = reader.ReadInt32("entry size");
        // Computed in 64 bits so the product cannot overflow. With 10 bytes left, a declared size
        // above 10320 is rejected.
        std::int64_t limit = std::min<std::int64_t>(
            MaxPackedEntrySize, std::int64_t(reader.Remaining()) * MaxInflateRatio);
        if (size < 0 || size > limit)
            throw EPackedSkinError("Packed skin entry \"" + name + "\" claims an invalid size (" +
                                   std::to_string(size) + " bytes)");
        std::vector<std::uint8_t> bytes = InflateEntry(reader, name, std::size_t(size), budget);
        // Only the first OPTIONS.DAT becomes the description; a later one of that name is kept as
        // an image item.
        if (!skin.Description && UpperCase(name) == "OPTIONS.DAT")
            skin.Description = std::string(bytes.begin(), bytes.end());
        else
            skin.Items.push_back(TvlImageItem{name, EndsWithBmp(name), std::move(bytes)});
    }
    return skin;
}

const TvlImageItem* FindImageItem(const TvlImageItems& items, std::string_view upperName) {
    // Linear scan in which the first match wins, so a duplicate name later in the list is never
    // returned.
    for (const TvlImageItem& item : items)
        if (UpperCase(item.Name) == upperName) return &item;
    return nullptr;
}

}  // namespace skin
