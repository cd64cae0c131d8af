#pragma once
// TTabbedNotebook: pages of controls behind a row of tabs; one page shows at
// a time, chosen by PageIndex or by a click on its tab.
#include "Controls.h"

#include <string>
#include <vector>

// One page: a plain windowed parent for the page's controls.
class TTabPage : public TWinControl {
public:
    using TWinControl::TWinControl;
};

class TTabbedNotebook : public TWinControl {
public:
    explicit TTabbedNotebook(TComponent* AOwner);

    // Replaces the pages by one per caption, in order; page 0 is shown.
    void SetPages(const std::vector<std::string>& captions);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabPage* Page(int index) const { return FPages.at(static_cast<std::size_t>(index)); }
    const std::string& PageCaption(int index) const { return FCaptions.at(static_cast<std::size_t>(index)); }

    int PageIndex() const { return FPageIndex; }
    // An index outside the pages is ignored.
    void SetPageIndex(int value);

    // The font of the tabs' captions (the pages' controls have Font).
    TFont& TabFont() { return FTabFont; }
    void SetTabFont(const TFont& value) { FTabFont.Assign(value); }

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // The tab of a page, and the place of the pages, in client coordinates.
    TRect TabRect(int index) const;
    TRect PageRect() const;

    static constexpr int kTabHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutPages();
    std::vector<TTabPage*> FPages;
    std::vector<std::string> FCaptions;
    int FPageIndex = -1;
    int FHelpContext = 0;
    TFont FTabFont;
};
