// The program's icon, 32 x 32 in the 16 colours of the classic palette: a
// row of books standing on a wooden shelf.
#include "PictureDrawing.h"
#include "Unit1.h"

namespace {

struct Book {
    int left, right, top; // the spine, right exclusive; every book stands on y 26
    TColor cover, band;
};

void DrawBook(TCanvas& k, const Book& b)
{
    FillBox(k, b.left, b.top, b.right, 26, clBlack);
    FillBox(k, b.left + 1, b.top + 1, b.right - 1, 26, b.cover);
    FillBox(k, b.left + 1, b.top + 3, b.right - 1, b.top + 4, b.band);
    FillBox(k, b.left + 1, 22, b.right - 1, 23, b.band);
}

} // namespace

void DrawMainIcon(TIcon& icon)
{
    DrawIcon(icon, [](TCanvas& k) {
        const Book books[] = {
            {1, 6, 6, clRed, clYellow},   {6, 10, 10, clNavy, clWhite},   {10, 16, 3, clGreen, clYellow},
            {16, 20, 8, clTeal, clWhite}, {20, 25, 5, clPurple, clYellow},
        };
        for (const Book& b : books)
            DrawBook(k, b);
        // A label on the tall green book.
        FillBox(k, 12, 10, 14, 16, clWhite);
        // The last book leans against its neighbour: each row one step further
        // right every five rows, in the same outline, cover and bands.
        for (int y = 11; y < 26; ++y) {
            const int x = 25 + (y - 11) / 5;
            const bool edge = y == 11 || y == 25;
            FillBox(k, x, y, x + 5, y + 1, clBlack);
            if (!edge)
                FillBox(k, x + 1, y, x + 4, y + 1, y == 14 || y == 22 ? clYellow : clBlue);
        }

        // The shelf: a lit top edge, the board, a dark underside and two brackets.
        FillBox(k, 0, 26, 32, 27, clYellow);
        FillBox(k, 0, 27, 32, 29, clOlive);
        FillBox(k, 0, 29, 32, 30, clBlack);
        for (int x : {4, 25}) {
            FillBox(k, x, 30, x + 3, 31, clMaroon);
            FillBox(k, x + 1, 31, x + 2, 32, clMaroon);
        }
    });
}
