/*
 * Keeps one child page per caption and shows the one at the current index. Tab clicks and code
 * both change pages through SetPageIndex, which toggles visibility and repaints. Painting and hit
 * testing share TabRect, so a click lands on the tab that was drawn.
 */
#include "TabbedNotebook.h"

#include "Canvas.h"

#include <QMouseEvent>
#include <QPainter>

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner) : TWinControl(AOwner)
{
    FTabFont.SetColor(clBtnText);
    FTabFont.OnChange = [this] { update(); };
}

// Page pointers obtained before this call are invalid after it, since the old pages are deleted.
void TTabbedNotebook::SetPages(const std::vector<std::string>& captions)
{
    for (TTabPage* p : FPages)
        delete p;
    FPages.clear();
    FCaptions = captions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* page = new TTabPage(this);
        page->SetParent(this);
        page->SetParentColor(true);
        page->SetVisible(false);
        FPages.push_back(page);
    }
    // Without this reset, SetPageIndex(0) would return early when page 0 was already current,
    // leaving the new pages hidden. With no captions the index stays -1.
    FPageIndex = -1;
    LayoutPages();
    SetPageIndex(0);
}

void TTabbedNotebook::SetPageIndex(int value)
{
    if (value < 0 || value >= PageCount() || value == FPageIndex)
        return;
    FPageIndex = value;
    for (int i = 0; i < PageCount(); ++i)
        Page(i)->SetVisible(i == value);
    update();
}

TRect TTabbedNotebook::TabRect(int index) const
{
    if (PageCount() == 0)
        return TRect{};
    const int w = width() / PageCount();
    // The last tab takes the rounding remainder: width 100 with 3 pages gives 0-33, 33-66 and
    // 66-100.
    return TRect{index * w, 0, index == PageCount() - 1 ? width() : (index + 1) * w, kTabHeight};
}

TRect TTabbedNotebook::PageRect() const
{
    return TRect{4, kTabHeight + 4, width() - 4, height() - 4};
}

void TTabbedNotebook::LayoutPages()
{
    const TRect r = PageRect();
    for (TTabPage* p : FPages)
        p->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TTabbedNotebook::resizeEvent(QResizeEvent* event)
{
    TWinControl::resizeEvent(event);
    LayoutPages();
}

void TTabbedNotebook::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    for (int i = 0; i < PageCount(); ++i) {
        const TRect r = TabRect(i);
        // Right and bottom edges are excluded, so neighbouring tabs never both claim a pixel.
        if (p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom) {
            SetPageIndex(i);
            return;
        }
    }
    TWinControl::mousePressEvent(event);
}

void TTabbedNotebook::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor face = ToQColor(ColorToRGB(clBtnFace));
    p.fillRect(rect(), face);
    p.setFont(FTabFont.ToQFont());
    const QColor text = ToQColor(ColorToRGB(FTabFont.Color()));
    for (int i = 0; i < PageCount(); ++i) {
        const TRect r = TabRect(i);
        // The current tab sits 2 pixels higher than the others, and the reduced width leaves a gap
        // between tabs.
        QRect q(r.Left, r.Top + (i == FPageIndex ? 0 : 2), r.Right - r.Left - 1, r.Bottom - r.Top - 1);
        p.setPen(Qt::white);
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.drawLine(q.topLeft(), q.topRight());
        p.setPen(Qt::darkGray);
        p.drawLine(q.topRight(), q.bottomRight());
        p.setPen(text);
        p.drawText(q, Qt::AlignCenter, QString::fromStdString(PageCaption(i)));
    }
    // The page frame is drawn after the tabs, so it covers their lower ends.
    p.setPen(Qt::white);
    p.drawLine(0, kTabHeight, width() - 1, kTabHeight);
    p.setPen(Qt::darkGray);
    p.drawRect(0, kTabHeight, width() - 1, height() - kTabHeight - 1);
}
