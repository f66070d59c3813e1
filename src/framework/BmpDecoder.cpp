#include "framework/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Exceptions.h"
#include "os/ErrorText.h"

namespace framework {

namespace {

using platform::Pixel;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t CoreHeaderSize = 12;
constexpr std::size_t InfoHeaderSize = 40;
// Beyond this many pixels a picture is certainly a damaged or hostile file, and we refuse it
// before allocating anything.
constexpr std::uint64_t MaxPixelCount = 64ull * 1024 * 1024;
constexpr Pixel OpaqueBlack = 0xFF000000;

enum Compression : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Little-endian reads that refuse to step outside the data.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Size() const { return data_.size(); }
    std::uint8_t U8(std::uint64_t offset) const { return Bytes(offset, 1)[0]; }
    std::uint16_t U16(std::uint64_t offset) const {
        auto b = Bytes(offset, 2);
        return std::uint16_t(b[0] | (b[1] << 8));
    }
    std::uint32_t U32(std::uint64_t offset) const {
        auto b = Bytes(offset, 4);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
               (std::uint32_t(b[3]) << 24);
    }
    std::int32_t I32(std::uint64_t offset) const {
        return std::bit_cast<std::int32_t>(U32(offset));
    }

    std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t count) const {
        if (offset > data_.size() || count > data_.size() - offset) Invalid();
        return data_.subspan(std::size_t(offset), std::size_t(count));
    }

private:
    std::span<const std::uint8_t> data_;
};

// What the info header says, widened so that no later arithmetic can overflow.
struct InfoHeader {
    std::uint32_t Size = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // always positive; TopDown says how the rows are stored
    bool TopDown = false;
    unsigned BitCount = 0;
    std::uint32_t Compression = BI_RGB;
    std::uint32_t ClrUsed = 0;
    std::array<std::uint32_t, 4> Masks{};  // red, green, blue, alpha
    bool MasksAfterHeader = false;         // BI_BITFIELDS behind a plain 40-byte header

    std::size_t PaletteEntrySize() const { return Size == CoreHeaderSize ? 3 : 4; }
    bool Indexed() const { return BitCount <= 8; }
};

bool IsKnownHeaderSize(std::uint32_t size) {
    return size == CoreHeaderSize || size == InfoHeaderSize || size == 52 || size == 56 ||
           size == 108 || size == 124;
}

bool IsSupportedDepth(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CompressionFitsDepth(std::uint32_t compression, unsigned bits) {
    switch (compression) {
        case BI_RGB: return true;
        case BI_RLE8: return bits == 8;
        case BI_RLE4: return bits == 4;
        case BI_BITFIELDS: return bits == 16 || bits == 32;
        default: return false;  // JPEG and PNG inside a bitmap, and anything newer
    }
}

InfoHeader ReadCoreHeader(const ByteReader& in, std::size_t at) {
    InfoHeader h;
    h.Size = CoreHeaderSize;
    h.Width = in.U16(at + 4);
    h.Height = in.U16(at + 6);
    if (in.U16(at + 8) != 1) Invalid();
    h.BitCount = in.U16(at + 10);
    return h;
}

InfoHeader ReadInfoHeader(const ByteReader& in, std::size_t at, std::uint32_t size) {
    InfoHeader h;
    h.Size = size;
    h.Width = in.I32(at + 4);
    const std::int64_t height = in.I32(at + 8);
    h.TopDown = height < 0;
    h.Height = height < 0 ? -height : height;
    if (in.U16(at + 12) != 1) Invalid();
    h.BitCount = in.U16(at + 14);
    h.Compression = in.U32(at + 16);
    h.ClrUsed = in.U32(at + 32);
    if (h.Compression != BI_BITFIELDS) return h;
    // The masks live inside the newer headers, and right behind the plain one.
    const std::size_t masksAt = size == InfoHeaderSize ? at + size : at + InfoHeaderSize;
    h.MasksAfterHeader = size == InfoHeaderSize;
    for (std::size_t i = 0; i < 3; ++i) h.Masks[i] = in.U32(masksAt + 4 * i);
    if (size >= 56) h.Masks[3] = in.U32(masksAt + 12);
    return h;
}

InfoHeader ReadHeader(const ByteReader& in, std::size_t at) {
    const std::uint32_t size = in.U32(at);
    if (!IsKnownHeaderSize(size)) Invalid();
    in.Bytes(at, size);  // the whole header must be there
    InfoHeader h = size == CoreHeaderSize ? ReadCoreHeader(in, at) : ReadInfoHeader(in, at, size);
    if (!IsSupportedDepth(h.BitCount) || !CompressionFitsDepth(h.Compression, h.BitCount))
        Invalid();
    if (h.Width <= 0 || h.Height <= 0) Invalid();
    if (std::uint64_t(h.Width) * std::uint64_t(h.Height) > MaxPixelCount) Invalid();
    if (h.Compression == BI_RGB && h.BitCount == 16) h.Masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (h.Compression == BI_RGB && h.BitCount == 32)
        h.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    return h;
}

// Where the palette and the pixels are, all offsets from the start of the data.
struct Layout {
    std::size_t PaletteStart = 0;
    std::size_t PaletteCount = 0;  // entries actually present and addressable
    std::size_t PixelStart = 0;
};

std::uint64_t DeclaredPaletteCount(const InfoHeader& h) {
    if (h.ClrUsed != 0 || !h.Indexed()) return h.ClrUsed;
    return std::uint64_t(1) << h.BitCount;
}

std::size_t UsablePaletteCount(const InfoHeader& h, std::uint64_t availableBytes) {
    if (!h.Indexed()) return 0;
    const std::uint64_t count = std::min({DeclaredPaletteCount(h), std::uint64_t(1) << h.BitCount,
                                          availableBytes / h.PaletteEntrySize()});
    return std::size_t(count);
}

std::size_t PaletteStartOf(const InfoHeader& h, std::size_t headerAt) {
    return headerAt + h.Size + (h.MasksAfterHeader ? 12 : 0);
}

// A file says where its pixels start; the palette is whatever fits in front of them.
Layout FileLayout(const InfoHeader& h, std::size_t headerAt, std::uint64_t pixelOffset,
                  std::size_t dataSize) {
    if (pixelOffset < headerAt + h.Size || pixelOffset >= dataSize) Invalid();
    Layout l;
    l.PaletteStart = PaletteStartOf(h, headerAt);
    l.PixelStart = std::size_t(pixelOffset);
    const std::uint64_t available =
        l.PaletteStart < l.PixelStart ? l.PixelStart - l.PaletteStart : 0;
    l.PaletteCount = UsablePaletteCount(h, available);
    return l;
}

// A packed bitmap has its pixels right behind the full palette it declares.
Layout PackedLayout(const InfoHeader& h, std::size_t dataSize) {
    Layout l;
    l.PaletteStart = PaletteStartOf(h, 0);
    const std::uint64_t pixelStart =
        l.PaletteStart + DeclaredPaletteCount(h) * h.PaletteEntrySize();
    if (pixelStart >= dataSize) Invalid();
    l.PixelStart = std::size_t(pixelStart);
    l.PaletteCount = UsablePaletteCount(h, pixelStart - l.PaletteStart);
    return l;
}

// Entries the file does not provide stay black, so any index can be looked up.
std::array<Pixel, 256> ReadPalette(const ByteReader& in, const InfoHeader& h, const Layout& l) {
    std::array<Pixel, 256> palette;
    palette.fill(OpaqueBlack);
    const std::size_t entrySize = h.PaletteEntrySize();
    for (std::size_t i = 0; i < l.PaletteCount; ++i) {
        auto bgr = in.Bytes(l.PaletteStart + i * entrySize, 3);
        palette[i] = OpaqueBlack | (Pixel(bgr[2]) << 16) | (Pixel(bgr[1]) << 8) | bgr[0];
    }
    return palette;
}

// One colour channel of a 16- or 32-bit pixel, scaled to eight bits.
class MaskChannel {
public:
    explicit MaskChannel(std::uint32_t mask) : mask_(mask) {
        if (mask == 0) return;
        shift_ = std::countr_zero(mask);
        bits_ = std::bit_width(mask >> shift_);
        max_ = bits_ >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits_) - 1;
    }

    bool Present() const { return mask_ != 0; }

    std::uint32_t Extract(std::uint32_t value) const {
        if (mask_ == 0) return 0;
        const std::uint32_t v = (value & mask_) >> shift_;
        if (bits_ >= 8) return v >> (bits_ - 8);
        return (v * 255 + max_ / 2) / max_;
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
    std::uint32_t max_ = 1;
};

int TargetRow(const InfoHeader& h, std::int64_t storedRow) {
    return int(h.TopDown ? storedRow : h.Height - 1 - storedRow);
}

void DecodeIndexedRow(std::span<const std::uint8_t> row, unsigned bits,
                      const std::array<Pixel, 256>& palette, std::span<Pixel> out) {
    const unsigned perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (std::size_t x = 0; x < out.size(); ++x) {
        const unsigned slot = unsigned(x % perByte);
        const unsigned shift = 8 - bits * (slot + 1);  // the leftmost pixel sits in the top bits
        out[x] = palette[(row[x / perByte] >> shift) & valueMask];
    }
}

void DecodeDirectRow(std::span<const std::uint8_t> row, const InfoHeader& h,
                     const std::array<MaskChannel, 4>& channels, std::span<Pixel> out) {
    for (std::size_t x = 0; x < out.size(); ++x) {
        if (h.BitCount == 24) {
            const auto* p = &row[x * 3];
            out[x] = OpaqueBlack | (Pixel(p[2]) << 16) | (Pixel(p[1]) << 8) | p[0];
            continue;
        }
        std::uint32_t v = row[x * h.BitCount / 8] | (row[x * h.BitCount / 8 + 1] << 8);
        if (h.BitCount == 32)
            v |= (std::uint32_t(row[x * 4 + 2]) << 16) | (std::uint32_t(row[x * 4 + 3]) << 24);
        const Pixel alpha =
            h.BitCount == 32 && channels[3].Present() ? channels[3].Extract(v) : 0xFF;
        out[x] = (alpha << 24) | (channels[0].Extract(v) << 16) | (channels[1].Extract(v) << 8) |
                 channels[2].Extract(v);
    }
}

bool AnyAlpha(const platform::Bitmap32& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        const Pixel* line = bitmap.ScanLine(y);
        if (std::any_of(line, line + bitmap.Width(), [](Pixel p) { return (p >> 24) != 0; }))
            return true;
    }
    return false;
}

// Every pixel an RLE stream writes comes from the palette and is opaque.
bool AnyPixelSkipped(const platform::Bitmap32& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        const Pixel* line = bitmap.ScanLine(y);
        if (std::any_of(line, line + bitmap.Width(), [](Pixel p) { return (p >> 24) != 0xFF; }))
            return true;
    }
    return false;
}

void MakeOpaque(platform::Bitmap32& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        Pixel* line = bitmap.ScanLine(y);
        std::transform(line, line + bitmap.Width(), line, [](Pixel p) { return p | OpaqueBlack; });
    }
}

void DecodeUncompressed(const ByteReader& in, const InfoHeader& h, const Layout& l,
                        BmpImage& image) {
    const std::uint64_t stride = (std::uint64_t(h.Width) * h.BitCount + 31) / 32 * 4;
    // Check the whole pixel area before we allocate for it.
    auto pixels = in.Bytes(l.PixelStart, stride * std::uint64_t(h.Height));
    const auto palette = ReadPalette(in, h, l);
    const std::array<MaskChannel, 4> channels{MaskChannel(h.Masks[0]), MaskChannel(h.Masks[1]),
                                              MaskChannel(h.Masks[2]), MaskChannel(h.Masks[3])};
    image.Pixels.Resize(int(h.Width), int(h.Height));
    for (std::int64_t r = 0; r < h.Height; ++r) {
        auto row = pixels.subspan(std::size_t(r * stride), std::size_t(stride));
        std::span<Pixel> out(image.Pixels.ScanLine(TargetRow(h, r)), std::size_t(h.Width));
        if (h.Indexed())
            DecodeIndexedRow(row, h.BitCount, palette, out);
        else
            DecodeDirectRow(row, h, channels, out);
    }
    if (h.BitCount != 32 || !channels[3].Present()) return;
    // A zero alpha channel means the writer did not care about alpha, not "invisible".
    image.HasAlpha = AnyAlpha(image.Pixels);
    if (!image.HasAlpha) MakeOpaque(image.Pixels);
}

// Plays an RLE8 or RLE4 stream onto the picture. Runs are clipped at the picture's edges;
// a stream that simply stops is taken as it is, but an instruction cut off in the middle
// means the file is damaged. Compressed pictures are meant to be bottom-up, but a top-down one
// is harmless to draw, so we draw it rather than refuse it.
class RleDecoder {
public:
    RleDecoder(const InfoHeader& h, std::span<const std::uint8_t> stream,
               const std::array<Pixel, 256>& palette, platform::Bitmap32& target)
        : h_(h), in_(stream), palette_(palette), target_(target) {}

    void Run() {
        std::size_t pos = 0;
        while (pos < in_.Size()) {
            const std::uint8_t count = in_.U8(pos);
            const std::uint8_t value = in_.U8(pos + 1);
            pos += 2;
            if (count > 0) {
                PutEncoded(count, value);
            } else if (value == 0) {  // end of line
                x_ = 0;
                ++row_;
            } else if (value == 1) {  // end of bitmap
                return;
            } else if (value == 2) {  // delta: move right and up
                x_ += in_.U8(pos);
                row_ += in_.U8(pos + 1);
                pos += 2;
            } else {
                pos = PutAbsolute(pos, value);
            }
        }
    }

private:
    bool Rle4() const { return h_.Compression == BI_RLE4; }

    void Put(std::uint8_t index) {
        if (row_ < h_.Height && x_ < h_.Width)
            target_.ScanLine(TargetRow(h_, row_))[x_] = palette_[index];
        ++x_;
    }

    void PutEncoded(unsigned count, std::uint8_t value) {
        for (unsigned i = 0; i < count; ++i)
            Put(Rle4() ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
    }

    // Absolute runs are padded to a whole number of 16-bit words.
    std::size_t PutAbsolute(std::size_t pos, unsigned count) {
        const std::size_t bytes = Rle4() ? (count + 1) / 2 : count;
        auto run = in_.Bytes(pos, bytes);
        for (unsigned i = 0; i < count; ++i) {
            const std::uint8_t b = run[Rle4() ? i / 2 : i];
            Put(Rle4() ? ((i % 2 == 0) ? b >> 4 : b & 0x0F) : b);
        }
        return pos + bytes + (bytes % 2);
    }

    const InfoHeader& h_;
    ByteReader in_;
    const std::array<Pixel, 256>& palette_;
    platform::Bitmap32& target_;
    std::int64_t x_ = 0;
    std::int64_t row_ = 0;  // in stored order: for a bottom-up picture row 0 is the bottom one
};

void DecodeRle(const ByteReader& in, const InfoHeader& h, const Layout& l, BmpImage& image) {
    const auto palette = ReadPalette(in, h, l);
    image.Pixels.Resize(int(h.Width), int(h.Height));  // unwritten pixels stay transparent black
    RleDecoder(h, in.Bytes(l.PixelStart, in.Size() - l.PixelStart), palette, image.Pixels).Run();
    image.HasAlpha = AnyPixelSkipped(image.Pixels);
}

BmpImage Decode(const ByteReader& in, const InfoHeader& h, const Layout& l) {
    BmpImage image;
    image.BitsPerPixel = int(h.BitCount);
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4)
        DecodeRle(in, h, l, image);
    else
        DecodeUncompressed(in, h, l, image);
    return image;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void CannotOpen(const std::string& path, int error) {
    throw EFOpenError("Cannot open file \"" + path + "\". " + os::ErrorText(error));
}

}  // namespace

std::optional<BmpSize> PeekBmpSize(std::span<const std::uint8_t> data) {
    const ByteReader in(data);
    if (data.size() < FileHeaderSize + CoreHeaderSize || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const std::uint32_t size = in.U32(FileHeaderSize);
    if (!IsKnownHeaderSize(size) || data.size() < FileHeaderSize + std::min<std::size_t>(size, 12))
        return std::nullopt;
    if (size == CoreHeaderSize)
        return BmpSize{in.U16(FileHeaderSize + 4), in.U16(FileHeaderSize + 6)};
    const std::int64_t height = in.I32(FileHeaderSize + 8);
    return BmpSize{in.I32(FileHeaderSize + 4), height < 0 ? -height : height};
}

BmpImage DecodeBmp(std::span<const std::uint8_t> data) {
    const ByteReader in(data);
    if (data.size() < FileHeaderSize || data[0] != 'B' || data[1] != 'M') Invalid();
    const std::uint32_t pixelOffset = in.U32(10);
    const InfoHeader h = ReadHeader(in, FileHeaderSize);
    return Decode(in, h, FileLayout(h, FileHeaderSize, pixelOffset, data.size()));
}

BmpImage DecodeDib(std::span<const std::uint8_t> data) {
    const ByteReader in(data);
    const InfoHeader h = ReadHeader(in, 0);
    return Decode(in, h, PackedLayout(h, data.size()));
}

BmpImage LoadBmpFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) CannotOpen(path, errno);
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, std::size_t{64} * 1024> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(got));
        if (got == chunk.size()) continue;
        // A directory opens fine on Linux and only fails here, with EISDIR.
        if (std::ferror(file.get())) CannotOpen(path, errno);
        break;
    }
    return DecodeBmp(bytes);
}

}  // namespace framework
