#pragma once
// TLZH: LZSS over a 4096-byte ring with matches of 3..60 bytes found in
// binary search trees, and an adaptive Huffman code over 314 symbols (256
// literals, 58 match lengths) that both sides update after every symbol.
// The coder knows nothing of files or headers: it reads and writes one byte
// at a time through the callbacks it is handed.
#include "byte_callbacks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using Int16 = std::int16_t;

// One item of an LZH stream: a symbol 0..255 (a literal byte) or 256..313 (a
// match of symbol - 253 bytes), and for a match its position value 0..4095.
struct LZHItem {
    std::uint16_t symbol = 0;
    std::uint16_t position = 0;
};

class TLZH {
public:
    static constexpr int N = 4096;          // ring buffer size
    static constexpr int F = 60;            // look-ahead, longest match
    static constexpr int THRESHOLD = 2;     // matches must be longer than this
    static constexpr int NUL = N;           // empty tree link
    static constexpr int N_CHAR = 256 - THRESHOLD + F;
    static constexpr int T = N_CHAR * 2 - 1;
    static constexpr int R = T - 1;         // root of the Huffman tree
    static constexpr unsigned MAX_FREQ = 0x8000;
    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_FAILED = 1;

    // Compresses all the input callback delivers; on success stores the
    // number of input bytes into bytesRead.
    void LZHPack(std::int32_t& bytesRead, TReadProc& ReadProc, TWriteProc& WriteProc);
    // Restores textSize bytes (the last match may run past it). Raises
    // ELzrw1Exception when the stream ends before they are restored.
    void LZHUnpack(std::int32_t textSize, TReadProc& ReadProc, TWriteProc& WriteProc);
    // Writes the stream of the given items as they stand, without a search:
    // the streams another coder of the format may write (any position value,
    // 4095 included), which LZHPack's own search would never choose.
    void LZHPackItems(std::span<const LZHItem> items, TWriteProc& WriteProc);

    std::uint16_t code = 0;   // last code written, left-aligned (first 16 bits)
    std::uint16_t len = 0;    // its length in bits

private:
    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);
    void ReplaceNode(int p, int r);
    void update(int c);
    void StartHuff();
    void Putcode(int l, std::uint16_t c, TWriteProc& WriteProc);
    void reconst();
    void EncodeChar(unsigned c, TWriteProc& WriteProc);
    void EncodePosition(unsigned c, TWriteProc& WriteProc);
    void EncodeEnd(TWriteProc& WriteProc);
    int DecodeChar(TReadProc& ReadProc);
    unsigned DecodePosition(TReadProc& ReadProc);
    void InitLZH();
    void EndLZH();
    void FillBits(TReadProc& ReadProc);

public:
    std::uint64_t getbuf = 0;   // decoder's bits, left-aligned
    int getlen = 0;
    std::uint8_t putlen = 0;
    std::uint16_t putbuf = 0;
    std::int32_t textsize = 0;
    std::int32_t codesize = 0;
    std::int32_t printcount = 0;
    Int16 match_position = 0;
    Int16 match_length = 0;

private:
    // Working tables, held only while an operation runs.
    std::unique_ptr<std::uint8_t[]> text_buf;   // ring + copy area (+ slack for word compares)
    // Tree links: both children of a node side by side ([0] left, [1]
    // right), so the walk picks one by the comparison without a branch.
    std::unique_ptr<Int16[][2]> son2;
    std::unique_ptr<Int16[]> dad;
    std::unique_ptr<std::uint16_t[]> freq;
    std::unique_ptr<Int16[]> prnt;
    std::unique_ptr<Int16[]> son;
    // Bits of getbuf that stand for input past the end of the stream; the
    // decoder may look ahead into them but never use them.
    int getpad = 0;
};

// The prefix code of the upper 6 bits u of a match position: code length and
// code left-aligned in a byte, by u; and by a leading byte b, the u whose code
// is a prefix of b and that code's length.
extern const std::array<std::uint8_t, 64> p_len;
extern const std::array<std::uint8_t, 64> p_code;
extern const std::array<std::uint8_t, 256> d_code;
extern const std::array<std::uint8_t, 256> d_len;

// Whole-buffer forms of the two operations.
std::vector<std::uint8_t> LZHPackBytes(std::span<const std::uint8_t> input);
std::vector<std::uint8_t> LZHUnpackBytes(std::span<const std::uint8_t> stream, std::int32_t size);
std::vector<std::uint8_t> LZHStreamOfItems(std::span<const LZHItem> items);
