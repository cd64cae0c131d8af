/*
 * Compresses bytes by replacing repeats with references into a ring buffer and coding the result
 * with an adaptive Huffman tree. LZHPack slides through the input; InsertNode leaves the best
 * match for the current position in match_position and match_length, EncodeChar and EncodePosition
 * turn it into bits, and Putcode hands full bytes to the write callback. The code tree changes
 * after each symbol, so a decoder must repeat the same updates in the same order. InitLZH has to
 * run before any other step, then StartHuff, and InitTree before matching. The functions at the
 * end run the coder over whole buffers in memory.
 */
#include "lzh_coder.h"

#include "exceptions.h"

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The byte at the lowest address must be the lowest in the word: only then do the trailing zero
// bits of an XOR lead to the first differing byte.
static_assert(std::endian::native == std::endian::little, "the match search compares words as little-endian");

namespace {

// Prefix code of the upper 6 bits of a match position: lengths 3..8,
// canonical codes in increasing order of the value.
constexpr std::uint8_t PositionCodeLength(int u)
{
    // The lengths fill the code space exactly: 1/8 + 3/16 + 8/32 + 12/64 + 24/128 + 16/256 = 1.
    // Every possible byte therefore begins with exactly one code.
    return u < 1 ? 3 : u < 4 ? 4 : u < 12 ? 5 : u < 24 ? 6 : u < 48 ? 7 : 8;
}

// The p_ tables are indexed by the value to encode, with codes left-aligned in the byte. The d_
// tables go the other way: indexed by eight stream bits, they give the value and how many of those
// bits its code uses.
struct PositionTables {
    std::array<std::uint8_t, 64> p_len{};
    std::array<std::uint8_t, 64> p_code{};
    std::array<std::uint8_t, 256> d_code{};
    std::array<std::uint8_t, 256> d_len{};
};

constexpr PositionTables MakePositionTables()
{
    PositionTables t;
    unsigned code = 0;
    unsigned prev = 3;
    for (int u = 0; u < 64; ++u) {
        unsigned l = PositionCodeLength(u);
        if (u > 0)
            ++code;
        // Moving to a longer code appends zero bits. Value 0 gets 000 (stored as 0x00), value 1
        // gets 0010 (0x20), value 4 gets 01010 (0x50). This works because the lengths never
        // decrease.
        code <<= (l - prev);
        prev = l;
        t.p_len[u] = static_cast<std::uint8_t>(l);
        t.p_code[u] = static_cast<std::uint8_t>(code << (8 - l));
    }
    for (int b = 0; b < 256; ++b)
        for (int u = 0; u < 64; ++u) {
            unsigned l = t.p_len[u];
            // Only the top l bits count. Byte 0x2F starts with 0010, so it decodes to value 1 with
            // length 4, whatever its low bits are.
            if ((static_cast<unsigned>(b) >> (8 - l)) == (static_cast<unsigned>(t.p_code[u]) >> (8 - l))) {
                t.d_code[b] = static_cast<std::uint8_t>(u);
                t.d_len[b] = static_cast<std::uint8_t>(l);
                break;
            }
        }
    return t;
}

constexpr PositionTables Tables = MakePositionTables();

// The match search reads words past the copy area; these bytes never decide
// a comparison.
constexpr int TextBufSlack = 8;

inline std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t v;
    // memcpy allows a load from any address, aligned or not.
    std::memcpy(&v, p, 8);
    return v;
}

// For two strings equal in bytes 1..8: the offset from byte 9 of the first
// byte where they differ, capped so that 9 + offset is at most F.
inline int FirstDifferenceFrom9(const std::uint8_t* a, const std::uint8_t* b)
{
    for (int i = 9; i < TLZH::F; i += 8) {
        if (const std::uint64_t d = Load64(a + i) ^ Load64(b + i)) {
            // The lowest set bit lies in the first differing byte: bit 19 means two bytes past i.
            const int j = i + (std::countr_zero(d) >> 3);
            // The last word can reach beyond the F compared bytes, so a difference found out there
            // counts as a full match.
            return (j < TLZH::F ? j : TLZH::F) - 9;
        }
    }
    return TLZH::F - 9;
}

} // namespace

const std::array<std::uint8_t, 64> p_len = Tables.p_len;
const std::array<std::uint8_t, 64> p_code = Tables.p_code;
const std::array<std::uint8_t, 256> d_code = Tables.d_code;
const std::array<std::uint8_t, 256> d_len = Tables.d_len;

// ---------------------------------------------------------------- tables

void TLZH::InitLZH()
{
    putlen = 0;
    putbuf = 0;
    textsize = 0;
    codesize = 0;
    printcount = 0;
    match_position = 0;
    match_length = 0;
    // Rows N + 1 to N + 256 of son2 are the tree roots, one for each possible first byte.
    // Allocation is nothrow so that one test below covers all six tables and frees those obtained
    // before throwing.
    son2.reset(new (std::nothrow) Int16[N + 257][2]);
    dad.reset(new (std::nothrow) Int16[N + 1]);
    text_buf.reset(new (std::nothrow) std::uint8_t[N + F - 1 + TextBufSlack]);
    freq.reset(new (std::nothrow) std::uint16_t[T + 1 + FreqScanSlack]);
    // Entries from T upward belong to the symbols: prnt[c + T] is the leaf of symbol c.
    prnt.reset(new (std::nothrow) Int16[T + N_CHAR]);
    son.reset(new (std::nothrow) Int16[T]);
    if (!son2 || !dad || !text_buf || !freq || !prnt || !son) {
        EndLZH();
        throw ElzhException("LZH : Cannot get memory for dictionary tables");
    }
}

void TLZH::EndLZH()
{
    unpack.reset();
    // Exchange tests this pointer, so it must not outlive the tables.
    onTop = nullptr;
    son.reset();
    prnt.reset();
    freq.reset();
    text_buf.reset();
    dad.reset();
    son2.reset();
}

// ---------------------------------------------------------------- search trees

void TLZH::InitTree()
{
    // InsertNode leaves a root by its right side first, so a root's left link needs no setting.
    for (int i = N + 1; i <= N + 256; ++i)
        son2[i][1] = NUL;
    // A dad of NUL means the position is in no tree; DeleteNode relies on it.
    for (int i = 0; i <= N; ++i)
        dad[i] = NUL;
}

// Walks down the tree of strings that share the first byte, noting the longest match on the way,
// and hangs r where the walk ends. All F bytes from r on must be in text_buf. With no match above
// THRESHOLD, match_length becomes 0.
void TLZH::InsertNode(int r)
{
    // Everything the walk touches is held in locals: stores into the Int16
    // tables could otherwise alias the Int16 members and force reloads.
    const std::uint8_t* const buf = text_buf.get();
    Int16 (*const kid)[2] = son2.get();
    Int16* const up = dad.get();
    const std::uint8_t* const key = buf + r;
    // Bytes 1..8 of the key decide nearly every comparison: keep them in a
    // register, compared as one word against the node's.
    const std::uint64_t head = Load64(key + 1);
    int dir = 1;
    int p = N + 1 + key[0];
    int length = 0;
    int position = match_position;   // kept as it was when no match is found
    kid[r][0] = kid[r][1] = NUL;
    for (;;) {
        // A branch, not a select: the processor guesses the side and starts
        // loading the next node before the comparison is done.
        int next;
        if (dir) {
            next = kid[p][1];
            if (next == NUL) {
                kid[p][1] = static_cast<Int16>(r);
                break;
            }
        } else {
            next = kid[p][0];
            if (next == NUL) {
                kid[p][0] = static_cast<Int16>(r);
                break;
            }
        }
        p = next;
        const std::uint8_t* const node = buf + p;
        int i;
        if (const std::uint64_t d = head ^ Load64(node + 1)) {
            // The first differing byte orders the two strings.
            const int shift = std::countr_zero(d) & ~7;
            // If the lowest differing bit is 27, shift is 24 and i is 4: bytes 0 to 3 agree and
            // byte 4 decides the side.
            i = 1 + (shift >> 3);
            dir = ((head >> shift) & 0xFF) > ((Load64(node + 1) >> shift) & 0xFF);
        } else {
            i = 9 + FirstDifferenceFrom9(key, node);
            if (i < F)
                dir = key[i] > node[i];
        }
        if (i > THRESHOLD) {
            // Distance back around the ring, less one. With r = 5 and p = N - 3 the strings are 8
            // apart and d is 7. The mask needs N to be a power of two.
            const int d = ((r - p) & (N - 1)) - 1;
            if (i > length) {
                position = d;
                length = i;
                if (i >= F) {
                    // Two strings equal in all F bytes cannot be ordered, so the newer one
                    // replaces the older, which would leave the ring sooner.
                    ReplaceNode(p, r);
                    match_position = static_cast<Int16>(position);
                    match_length = static_cast<Int16>(length);
                    return;
                }
            } else if (i == length && d < position) {
                // Among equal lengths the nearest wins, since smaller positions never have longer
                // codes.
                position = d;
            }
        }
    }
    up[r] = static_cast<Int16>(p);
    match_position = static_cast<Int16>(position);
    match_length = static_cast<Int16>(length);
}

void TLZH::ReplaceNode(int p, int r)
{
    Int16 (*const kid)[2] = son2.get();
    Int16* const up = dad.get();
    // A string equal in all F bytes: the new position takes the old one's place.
    up[r] = up[p];
    kid[r][0] = kid[p][0];
    kid[r][1] = kid[p][1];
    up[kid[p][0]] = static_cast<Int16>(r);
    up[kid[p][1]] = static_cast<Int16>(r);
    if (kid[up[p]][1] == p)
        kid[up[p]][1] = static_cast<Int16>(r);
    else
        kid[up[p]][0] = static_cast<Int16>(r);
    // Marks p as removed, so the later DeleteNode for this position returns at once.
    up[p] = NUL;
}

// Ordinary removal from a binary search tree. With at most one child, that child moves up; with
// two, the largest node of the left subtree takes p's place, which keeps the order intact.
void TLZH::DeleteNode(int p)
{
    Int16 (*const kid)[2] = son2.get();
    Int16* const up = dad.get();
    if (up[p] == NUL)
        return;
    int q;
    if (kid[p][1] == NUL) {
        q = kid[p][0];
    } else if (kid[p][0] == NUL) {
        q = kid[p][1];
    } else {
        q = kid[p][0];
        // If the left child has no right child, it is itself the largest and keeps its own left
        // subtree.
        if (kid[q][1] != NUL) {
            do
                q = kid[q][1];
            while (kid[q][1] != NUL);
            // q has no right child, so its left subtree can fill the gap it leaves.
            kid[up[q]][1] = kid[q][0];
            up[kid[q][0]] = up[q];
            kid[q][0] = kid[p][0];
            up[kid[p][0]] = static_cast<Int16>(q);
        }
        kid[q][1] = kid[p][1];
        up[kid[p][1]] = static_cast<Int16>(q);
    }
    // For a leaf, q is NUL here and the parent's link simply becomes empty.
    up[q] = up[p];
    if (kid[up[p]][1] == p)
        kid[up[p]][1] = static_cast<Int16>(q);
    else
        kid[up[p]][0] = static_cast<Int16>(q);
    up[p] = NUL;
}

// ---------------------------------------------------------------- bit output

void TLZH::Putcode(int l, std::uint16_t c, TWriteProc& WriteProc)
{
    std::uint8_t b;
    std::uint16_t taken;
    // c holds its l bits (at most 16) left-aligned, with zeros below them, because they are ORed
    // in. putlen is below 8 on entry.
    putbuf = static_cast<std::uint16_t>(putbuf | (c >> putlen));
    putlen = static_cast<std::uint8_t>(putlen + l);
    if (putlen >= 8) {
        b = static_cast<std::uint8_t>(putbuf >> 8);
        WriteProc(&b, 1, taken);
        putlen = static_cast<std::uint8_t>(putlen - 8);
        if (putlen >= 8) {
            b = static_cast<std::uint8_t>(putbuf);
            WriteProc(&b, 1, taken);
            codesize += 2;
            putlen = static_cast<std::uint8_t>(putlen - 8);
            // Recovers the bits of c that the first shift pushed out. With 5 bits waiting and l =
            // 16, two bytes go out and the low 5 bits of c move to the top.
            putbuf = static_cast<std::uint16_t>(c << (l - putlen));
        } else {
            putbuf = static_cast<std::uint16_t>(putbuf << 8);
            ++codesize;
        }
    }
}

void TLZH::EncodeEnd(TWriteProc& WriteProc)
{
    // The last partial byte goes out with zeros in its unused low bits.
    if (putlen > 0) {
        std::uint8_t b = static_cast<std::uint8_t>(putbuf >> 8);
        std::uint16_t taken;
        WriteProc(&b, 1, taken);
        ++codesize;
    }
}

// ---------------------------------------------------------------- adaptive Huffman

void TLZH::StartHuff()
{
    // A son of T or more marks a leaf and names its symbol. Every symbol starts with count 1, so
    // even one not seen yet has a code.
    for (int i = 0; i < N_CHAR; ++i) {
        freq[i] = 1;
        son[i] = static_cast<Int16>(i + T);
        prnt[i + T] = static_cast<Int16>(i);
    }
    int i = 0;
    // Pairing neighbours in order gives two rules the rest depends on: siblings sit at an even
    // index and the next odd one, and counts never fall as the index rises.
    for (int j = N_CHAR; j <= R; ++j) {
        freq[j] = static_cast<std::uint16_t>(freq[i] + freq[i + 1]);
        son[j] = static_cast<Int16>(i);
        prnt[i] = prnt[i + 1] = static_cast<Int16>(j);
        i += 2;
    }
    // freq[T] ends every upward scan; the scan reads a few entries at once,
    // so those after it end it too.
    for (int i = T; i <= T + FreqScanSlack; ++i)
        freq[i] = 0xFFFF;
    // Ends the climb in CountFrom. Children always have lower indices than their parent, so node 0
    // can never be a parent and 0 is free as a stop mark.
    prnt[R] = 0;
}

// Halves all leaf counts and rebuilds the tree above them, so the counts stay within 16 bits and
// newer symbols weigh more.
void TLZH::reconst()
{
    int j = 0;
    for (int i = 0; i < T; ++i)
        if (son[i] >= T) {
            // Rounding up keeps every count above zero: 1 stays 1 and 5 becomes 3. j never passes
            // i, so no unread entry is overwritten.
            freq[j] = static_cast<std::uint16_t>((freq[i] + 1) / 2);
            son[j] = son[i];
            ++j;
        }
    int i = 0;
    for (j = N_CHAR; j < T; ++j) {
        const std::uint16_t f = static_cast<std::uint16_t>(freq[i] + freq[i + 1]);
        freq[j] = f;
        int k = j - 1;
        // Finds the sorted place for the new parent. The scan stops at its own children at the
        // latest, as neither counts more than their sum.
        while (freq[k] > f)
            --k;
        ++k;
        std::memmove(&freq[k + 1], &freq[k], sizeof(freq[0]) * static_cast<std::size_t>(j - k));
        freq[k] = f;
        std::memmove(&son[k + 1], &son[k], sizeof(son[0]) * static_cast<std::size_t>(j - k));
        son[k] = static_cast<Int16>(i);
        i += 2;
    }
    // The insertions moved nodes around, so the parent links are derived afresh from son.
    for (i = 0; i < T; ++i) {
        const int k = son[i];
        if (k >= T) {
            prnt[k] = static_cast<Int16>(i);
        } else {
            prnt[k] = prnt[k + 1] = static_cast<Int16>(i);
        }
    }
}

// Node x has just been counted up to k, past the node after it: it trades
// places with the last node of a lower count, l, taking its subtree along.
// Returns l, where the counting goes on.
int TLZH::Exchange(int x, std::uint16_t k)
{
    // With counts 4, 4, 4, 5 from x on and x counted up to 5, l becomes x + 2, the last node still
    // at 4. Swapping these two keeps the row sorted.
    int l = x + 1;
#if defined(__SSE2__)
    // Eight counts at a time: the first one not below k ends the scan.
    const __m128i key = _mm_set1_epi16(static_cast<short>(k));
    for (;;) {
        const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&freq[l + 1]));
        // SSE2 has no unsigned 16-bit comparison. The saturating difference key - count is zero
        // exactly when the count is at least k; each count gives two mask bits, hence the halving
        // below.
        const unsigned notBelow = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(key, counts), _mm_setzero_si128())));
        if (notBelow) {
            l += std::countr_zero(notBelow) >> 1;
            break;
        }
        l += 8;
    }
#else
    while (k > freq[++l]) {
    }
    --l;
#endif
    freq[x] = freq[l];
    freq[l] = k;
    const int i = son[x];
    // An inner node has two children to redirect, i and i + 1; a leaf has the single entry of its
    // symbol.
    prnt[i] = static_cast<Int16>(l);
    if (i < T)
        prnt[i + 1] = static_cast<Int16>(l);
    const int j = son[l];
    son[l] = static_cast<Int16>(i);
    prnt[j] = static_cast<Int16>(x);
    if (j < T)
        prnt[j + 1] = static_cast<Int16>(x);
    son[x] = static_cast<Int16>(j);
    if (onTop && (onTop[x] | onTop[l]))
        RepairTop(x, l);
    return l;
}

// Counts one more for node x and each node above it, up to the root.
void TLZH::CountFrom(int x)
{
    do {
        const std::uint16_t k = ++freq[x];
        if (k > freq[x + 1])
            x = Exchange(x, k);
        // After an exchange x is the node's new place, so the climb follows the new parent.
        x = prnt[x];
    } while (x != 0);
}

void TLZH::update(int c)
{
    // Checked before counting, so the root never goes past MAX_FREQ.
    if (freq[R] == MAX_FREQ)
        reconst();
    // The leaf is looked up only now because reconst may have moved it.
    CountFrom(prnt[c + T]);
}

void TLZH::EncodeChar(unsigned c, TWriteProc& WriteProc)
{
    // Branch bits from the leaf up; the root's child ends up in the top bit.
    std::uint64_t bits = 0;
    int length = 0;
    int k = prnt[c + T];
    do {
        // Siblings start at even indices, so the lowest bit of a node's index tells which branch
        // it is.
        bits |= static_cast<std::uint64_t>(k & 1) << length;
        ++length;
        k = prnt[k];
    } while (k != R);
    len = static_cast<std::uint16_t>(length);
    // Keeps the first 16 bits of the code left-aligned; shorter codes are padded with zeros.
    code = static_cast<std::uint16_t>(length >= 16 ? bits >> (length - 16) : bits << (16 - length));
    int left = length;
    // Putcode takes at most 16 bits at once: a 20-bit code goes out as its upper 16 bits, then the
    // lower 4.
    while (left > 16) {
        Putcode(16, static_cast<std::uint16_t>(bits >> (left - 16)), WriteProc);
        left -= 16;
    }
    Putcode(left, static_cast<std::uint16_t>((bits & ((1u << left) - 1)) << (16 - left)), WriteProc);
    // The tree changes only after the code is out, since a decoder must read the symbol with the
    // tree as it was before.
    update(static_cast<int>(c));
}

void TLZH::EncodePosition(unsigned c, TWriteProc& WriteProc)
{
    // Position 200 splits into 3 and 8: the 4-bit code 0100 for the 3, then 001000, ten bits in
    // all.
    const unsigned u = c >> 6;
    Putcode(p_len[u], static_cast<std::uint16_t>(p_code[u] << 8), WriteProc);
    Putcode(6, static_cast<std::uint16_t>((c & 0x3F) << 10), WriteProc);
}

// ---------------------------------------------------------------- operations

void TLZH::LZHPack(std::int32_t& bytesRead, TReadProc& ReadProc, TWriteProc& WriteProc)
{
    InitLZH();
    {
        TablesHeld held{*this};
        textsize = 0;
        StartHuff();
        InitTree();
        // r is the string being coded and s the slot for the next byte, F places ahead around the
        // ring. Both advance together and keep that distance.
        int s = 0;
        int r = N - F;
        // The whole ring starts blank: positions past the first input byte
        // get a fixed content too, so short inputs always code the same way.
        std::memset(text_buf.get(), ' ', N + F - 1 + TextBufSlack);
        int length = 0;
        std::uint8_t ch;
        std::uint16_t got;
        while (length < F) {
            ReadProc(&ch, 1, got);
            if (got == 0)
                break;
            text_buf[r + length] = ch;
            ++length;
        }
        textsize = length;
        // Enters the strings that begin in the blank area, so leading spaces can already match. r
        // goes in last, because match_position and match_length must describe it.
        for (int i = 1; i <= F; ++i)
            InsertNode(r - i);
        InsertNode(r);
        do {
            // Near the end a match can run into bytes beyond the input, so it is cut to what is
            // left.
            if (match_length > length)
                match_length = static_cast<Int16>(length);
            if (match_length <= THRESHOLD) {
                // A match this short is sent as a single literal byte, and the window then moves
                // on by one.
                match_length = 1;
                EncodeChar(text_buf[r], WriteProc);
            } else {
                // The shortest match, THRESHOLD + 1, becomes symbol 256, right after the 256
                // literals.
                EncodeChar(static_cast<unsigned>(255 - THRESHOLD + match_length), WriteProc);
                EncodePosition(static_cast<unsigned>(match_position), WriteProc);
            }
            // Copied because each InsertNode below overwrites match_length.
            const int last = match_length;
            int i = 0;
            while (i < last) {
                ReadProc(&ch, 1, got);
                if (got == 0)
                    break;
                // The old string must leave the tree before its bytes change, or the tree's order
                // would no longer fit the text.
                DeleteNode(s);
                text_buf[s] = ch;
                // The first F - 1 bytes are repeated after the ring's end, so a string that starts
                // near the end can be compared without wrapping.
                if (s < F - 1)
                    text_buf[s + N] = ch;
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
                ++i;
            }
            textsize += i;
            // Once the input has run out, the window still slides over the coded bytes while
            // length shrinks; at zero there is no string left to insert.
            while (i < last) {
                ++i;
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--length != 0)
                    InsertNode(r);
            }
        } while (length > 0);
        EncodeEnd(WriteProc);
    }
    bytesRead = textsize;
}

void TLZH::LZHPackItems(std::span<const LZHItem> items, TWriteProc& WriteProc)
{
    // The code tree has a leaf for each of N_CHAR symbols and no more.
    for (const LZHItem& item : items)
        if (item.symbol >= N_CHAR)
            throw std::invalid_argument("LZH item symbol out of range: " + std::to_string(item.symbol));
    // All symbols were checked before this point, so a bad item causes no output at all.
    InitLZH();
    TablesHeld held{*this};
    StartHuff();
    for (const LZHItem& item : items) {
        EncodeChar(item.symbol, WriteProc);
        // Symbols below 256 are literals, and their position is ignored.
        if (item.symbol >= 256)
            EncodePosition(item.position & (N - 1), WriteProc);
    }
    EncodeEnd(WriteProc);
}

// ---------------------------------------------------------------- whole buffers

namespace {

void EndOfInput(void*, std::uint8_t*, std::uint16_t, std::uint16_t& outCount)
{
    // The reader's window already covers the whole input, so being called for a byte means there
    // is none left.
    outCount = 0;
}

// Grows a vector under the writer's inline window.
struct VectorSink {
    // Its size is the room available, not the amount written; proc.Next marks the end of the data.
    std::vector<std::uint8_t> bytes;
    TWriteProc proc;

    VectorSink()
    {
        // proc points back at this object, so a sink must stay where it was built.
        proc.Object = this;
        proc.Code = &VectorSink::Grow;
    }
    static void Grow(void* object, const std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount)
    {
        auto* self = static_cast<VectorSink*>(object);
        const std::size_t used = self->bytes.empty() ? 0 : static_cast<std::size_t>(self->proc.Next - self->bytes.data());
        // The first byte brings 4096 bytes of room; the byte after those are full grows it to
        // 8194. Doubling keeps copying rare.
        self->bytes.resize(std::max<std::size_t>(4096, (used + count) * 2));
        // resize may move the storage, so both window pointers are set anew from the saved offset.
        self->proc.Next = self->bytes.data() + used;
        self->proc.Limit = self->bytes.data() + self->bytes.size();
        std::memcpy(self->proc.Next, area, count);
        self->proc.Next += count;
        outCount = count;
    }
    std::vector<std::uint8_t> Take()
    {
        const std::size_t used = bytes.empty() ? 0 : static_cast<std::size_t>(proc.Next - bytes.data());
        // Drops the spare room. The window still refers to the vector given away, so the sink is
        // finished after this.
        bytes.resize(used);
        return std::move(bytes);
    }
};

TReadProc ReaderOver(std::span<const std::uint8_t> input)
{
    TReadProc proc;
    proc.Code = &EndOfInput;
    // The bytes are only borrowed, so input must outlive the reader.
    proc.Next = input.data();
    proc.Limit = input.data() + input.size();
    return proc;
}

} // namespace

std::vector<std::uint8_t> LZHPackBytes(std::span<const std::uint8_t> input)
{
    TLZH coder;
    TReadProc reader = ReaderOver(input);
    VectorSink sink;
    std::int32_t count = 0;
    coder.LZHPack(count, reader, sink.proc);
    return sink.Take();
}

std::vector<std::uint8_t> LZHStreamOfItems(std::span<const LZHItem> items)
{
    TLZH coder;
    VectorSink sink;
    coder.LZHPackItems(items, sink.proc);
    return sink.Take();
}

// LZHPack writes neither a length nor an end mark, so the caller has to supply the unpacked size.
std::vector<std::uint8_t> LZHUnpackBytes(std::span<const std::uint8_t> stream, std::int32_t size)
{
    TLZH coder;
    TReadProc reader = ReaderOver(stream);
    VectorSink sink;
    coder.LZHUnpack(size, reader, sink.proc);
    return sink.Take();
}
