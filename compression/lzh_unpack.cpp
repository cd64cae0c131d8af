// The decoding half of TLZH: bit input, symbol and position codes, and the
// copy of restored bytes into a flat history.
#include "exceptions.h"
#include "lzh_coder.h"

#include <bit>
#include <cstring>
#include <new>

namespace {

[[noreturn]] void StreamCutShort()
{
    throw ELzrw1Exception("Lzrw1 (LZH decompression) : Unexpected end of compressed data !");
}

inline std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The next eight bytes of the stream, the first one in the top bits.
inline std::uint64_t LoadStreamBits(const std::uint8_t* p)
{
    return __builtin_bswap64(Load64(p));
}

inline void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

} // namespace

// The decoder's bits, left-aligned in a 64-bit buffer: the next bit is the
// top one. Held in locals while a decompression runs.
struct TLZH::BitSource {
    TReadProc& ReadProc;
    std::uint64_t getbuf = 0;
    int getlen = 0;
    // Bits of getbuf that stand for input past the end of the stream; the
    // decoder may look ahead into them but never use them.
    int getpad = 0;

    // Fills getbuf to at least 56 bits. Past the end of the stream the input
    // counts as zero bits, counted in getpad, so that using one is an error
    // rather than a guess. Once the input has reported its end it is not
    // asked again: each ask costs the caller a refill attempt.
    void Fill()
    {
        if (ReadProc.Limit - ReadProc.Next >= 8) {
            // Eight bytes at once from the bytes the reader lends; those past
            // the whole bytes taken are taken again by the next fill, which
            // puts the same bits in the same places.
            getbuf |= LoadStreamBits(ReadProc.Next) >> getlen;
            const int taken = (63 - getlen) >> 3;
            ReadProc.Next += taken;
            getlen += taken * 8;
            return;
        }
        while (getlen <= 56) {
            std::uint8_t b = 0;
            std::uint16_t got = 0;
            if (getpad == 0)
                ReadProc(&b, 1, got);
            if (got != 1) {
                b = 0;
                getpad += 8;
            }
            getbuf |= static_cast<std::uint64_t>(b) << (56 - getlen);
            getlen += 8;
        }
    }

    void CheckInside() const
    {
        if (getlen < getpad)
            StreamCutShort();
    }
};

// Marks every node the table is read from (each node above depth TopBits)
// and fills the entries of the prefixes that lead through node.
void TLZH::VisitTop(int node, int depth, unsigned prefix, Int16* path)
{
    UnpackTables& u = *unpack;
    if (depth == TopBits) {
        TopEntry& e = u.top[prefix];
        std::memcpy(e.path, path, sizeof e.path);
        e.used = static_cast<std::uint8_t>(depth);
        return;
    }
    u.topDepth[node] = static_cast<std::uint8_t>(depth + 1);
    u.topPrefix[node] = static_cast<std::uint16_t>(prefix);
    const int s = son[node];
    if (s >= T) {
        // A leaf above the table's depth: every prefix that starts with its
        // code ends at it. The leaf fills the rest of the path, so that the
        // entry's last node is the one reached.
        for (int d = depth; d < TopBits; ++d)
            path[d] = static_cast<Int16>(node);
        const unsigned first = prefix << (TopBits - depth);
        for (unsigned p = first; p < first + (1u << (TopBits - depth)); ++p) {
            TopEntry& e = u.top[p];
            std::memcpy(e.path, path, sizeof e.path);
            e.used = static_cast<std::uint8_t>(depth);
        }
        return;
    }
    path[depth] = static_cast<Int16>(s);
    VisitTop(s, depth + 1, prefix << 1, path);
    path[depth] = static_cast<Int16>(s + 1);
    VisitTop(s + 1, depth + 1, (prefix << 1) | 1, path);
}

void TLZH::BuildTop()
{
    std::memset(unpack->topDepth, 0, sizeof unpack->topDepth);
    Int16 path[TopBits] = {};
    VisitTop(R, 0, 0, path);
}

void TLZH::UnmarkBelow(int node)
{
    const int s = son[node];
    if (s >= T)
        return;
    for (int child = s; child <= s + 1; ++child)
        if (unpack->topDepth[child]) {
            unpack->topDepth[child] = 0;
            UnmarkBelow(child);
        }
}

// Nodes x and l have just traded their subtrees, one of them or both above
// the table's depth: the nodes that came up are marked, those that went down
// unmarked, and the entries under x and l are filled again. Their paths down
// to x and l have not changed.
void TLZH::RepairTop(int x, int l)
{
    UnpackTables& u = *unpack;
    UnmarkBelow(x);
    UnmarkBelow(l);
    for (const int node : {x, l}) {
        if (!u.topDepth[node])
            continue;
        const int depth = u.topDepth[node] - 1;
        const unsigned prefix = u.topPrefix[node];
        Int16 path[TopBits];
        std::memcpy(path, u.top[prefix << (TopBits - depth)].path, sizeof path);
        VisitTop(node, depth, prefix, path);
    }
}

int TLZH::DecodeChar(BitSource& in)
{
    // The top levels come from the table, the rest one bit per level; the
    // bits are held in a register and refilled only when they run out. The
    // nodes passed are kept, so the count that follows need not climb back
    // through prnt.
    if (in.getlen <= 32)
        in.Fill();
    const Int16* const sons = son.get();
    Int16 path[T];
    std::uint64_t bits = in.getbuf;
    const TopEntry& top = unpack->top[bits >> (64 - TopBits)];
    std::memcpy(path, top.path, sizeof top.path);
    int depth = top.used;
    int node = top.path[TopBits - 1];
    bits <<= depth;
    int held = in.getlen - depth;
    for (;;) {
        const int next = sons[node];
        if (next >= T)
            break;
        if (held == 0) {
            in.getbuf = bits;
            in.getlen = 0;
            in.Fill();
            bits = in.getbuf;
            held = in.getlen;
        }
        node = next + static_cast<int>(bits >> 63);
        path[depth++] = static_cast<Int16>(node);
        bits <<= 1;
        --held;
    }
    in.getbuf = bits;
    in.getlen = held;
    in.CheckInside();
    const int c = sons[node] - T;
    if (freq[R] == MAX_FREQ) {
        // The rebuild moves every node: count from the symbol's new leaf,
        // then read the table again from the new tree.
        onTop = nullptr;
        update(c);
        BuildTop();
        onTop = unpack->topDepth;
        return c;
    }
    // From the leaf up, the count moves no node until one passes the node
    // after it; from there on the path is no longer the symbol's.
    std::uint16_t* const f = freq.get();
    for (int i = depth - 1; i >= 0; --i) {
        const int x = path[i];
        const std::uint16_t k = ++f[x];
        if (k > f[x + 1]) {
            CountFrom(prnt[Exchange(x, k)]);
            return c;
        }
    }
    ++f[R];
    return c;
}

unsigned TLZH::DecodePosition(BitSource& in)
{
    // The leading byte tells the code's length l; the low 6 bits of the
    // position follow it, so l + 6 bits are taken at once.
    if (in.getlen < 14)
        in.Fill();
    const unsigned lead = static_cast<unsigned>(in.getbuf >> 56);
    const int taken = d_len[lead] + 6;
    const unsigned low = static_cast<unsigned>(in.getbuf >> (64 - taken)) & 0x3F;
    in.getbuf <<= taken;
    in.getlen -= taken;
    in.CheckInside();
    return (static_cast<unsigned>(d_code[lead]) << 6) | low;
}

void TLZH::LZHUnpack(std::int32_t textSize, TReadProc& ReadProc, TWriteProc& WriteProc)
{
    InitLZH();
    TablesHeld held{*this};
    unpack.reset(new (std::nothrow) UnpackTables);
    if (!unpack)
        throw ElzhException("LZH : Cannot get memory for dictionary tables");
    StartHuff();
    BuildTop();
    onTop = unpack->topDepth;
    // The restored bytes go into a flat history rather than the ring: the
    // window's last N bytes stand before the write position, so a match is
    // one forward copy with no wrap, and the writer gets a piece at a time.
    // Positions 0..N - 1 start blank: they stand for the ring as both sides
    // start it (every ring position blank, the first byte going to 4036),
    // since a match copies the byte written distance steps before.
    std::uint8_t* const h = unpack->history;
    constexpr int PieceEnd = N + UnpackTables::Piece;
    std::memset(h, ' ', N);
    BitSource in{ReadProc};
    int pos = N;   // where the next restored byte goes
    std::int32_t produced = 0;
    std::uint16_t taken;
    while (produced < textSize) {
        const int c = DecodeChar(in);
        if (c < 256) {
            h[pos++] = static_cast<std::uint8_t>(c);
            ++produced;
        } else {
            const int distance = static_cast<int>(DecodePosition(in)) + 1;
            const int length = c - 255 + THRESHOLD;
            std::uint8_t* to = h + pos;
            const std::uint8_t* from = to - distance;
            if (distance >= 8) {
                // Each word read lies wholly before the write position, so
                // the copy gives what a byte-by-byte one does.
                for (int k = 0; k < length; k += 8)
                    Store64(to + k, Load64(from + k));
            } else {
                for (int k = 0; k < length; ++k)
                    to[k] = from[k];
            }
            pos += length;
            produced += length;
        }
        if (pos >= PieceEnd) {
            WriteProc(h + N, static_cast<std::uint16_t>(pos - N), taken);
            std::memmove(h, h + pos - N, N);
            pos = N;
        }
    }
    if (pos > N)
        WriteProc(h + N, static_cast<std::uint16_t>(pos - N), taken);
}
