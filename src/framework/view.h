#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "framework/draw_buffer.h"
#include "framework/event.h"
#include "framework/geometry.h"

class TGroup;
class TWindow;

// State flags.
constexpr std::uint16_t sfVisible = 0x001, sfCursorVis = 0x002, sfShadow = 0x008,
                        sfSelected = 0x020, sfDragging = 0x080, sfDisabled = 0x100, sfModal = 0x200;
// Option flags.
constexpr std::uint16_t ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004,
                        ofFramed = 0x008, ofPreProcess = 0x010, ofPostProcess = 0x020,
                        ofCenterX = 0x100, ofCenterY = 0x200, ofCentered = 0x300;
// Grow modes: which edges follow the owner when it changes size.
constexpr std::uint8_t gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08,
                       gfGrowAll = 0x0F, gfGrowRel = 0x10;
// Drag modes.
constexpr std::uint8_t dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10, dmLimitLoY = 0x20,
                       dmLimitHiX = 0x40, dmLimitHiY = 0x80;

constexpr std::uint8_t errorAttr = 0xCF;

// A palette maps a view's colour indexes (1-based) to its owner's indexes; the application's
// palette maps them to attributes.
using TPalette = std::string_view;

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    virtual void draw();
    virtual void handleEvent(TEvent& event);
    virtual TPalette getPalette() const;
    virtual void setState(std::uint16_t aState, bool enable);
    virtual void changeBounds(const TRect& bounds);
    virtual void sizeLimits(TPoint& min, TPoint& max);
    [[nodiscard]] virtual bool valid(std::uint16_t command);
    virtual std::uint16_t execute();
    virtual void endModal(std::uint16_t command);
    virtual void getEvent(TEvent& event);
    virtual void putEvent(TEvent& event);
    // Whether draw() writes every cell of r (in the view's own coordinates), so that what
    // lies behind the view there need not be painted. Views that know it say so.
    virtual bool drawsOver(const TRect& r) const;
    // The view as a group or a window, or null: what the framework's walks over the views ask
    // on every key, cheaper than a dynamic_cast through the window's virtual base.
    virtual TGroup* asGroup() { return nullptr; }
    virtual TWindow* asWindow() { return nullptr; }

    // What a shadow makes of the cells behind it; the application sets it with its palette.
    static std::uint8_t shadowAttr;
    // A shadow falls this many columns right and rows down.
    static constexpr TPoint shadowSize{2, 1};

    // Geometry.
    TRect getBounds() const;
    TRect getExtent() const;
    TRect getClipRect() const;
    void setBounds(const TRect& bounds);
    void locate(TRect bounds);
    void moveTo(int x, int y);
    void growTo(int x, int y);
    // The bounds for the owner's present size: the designed bounds, with the edges that
    // follow the owner (growMode) moved by how far the owner's size is from its designed one.
    virtual void calcBounds(TRect& bounds);
    // Where the view was last placed by its program or its user, and its owner's size then.
    const TRect& designedBounds() const { return designed_; }
    TPoint designedOwnerSize() const { return designedOwnerSize_; }
    TPoint makeGlobal(TPoint source) const;
    TPoint makeLocal(TPoint source) const;
    bool mouseInView(TPoint mouse) const;
    bool containsMouse(const TEvent& event) const;

    // Drawing. drawView only records the view's cells on the screen (and its shadow's) as
    // damaged; painting happens before the program waits.
    void drawView();
    // Like drawView, for a view whose rows all moved up by `rows` (down when negative) and
    // that otherwise draws as it did: where every cell of it shows on the screen and nothing
    // else waits to be painted there, the next paint moves its cells and draws only the rows
    // brought in.
    void drawMoved(int rows);
    // The rows first..end - 1 of the view that the paint in progress shows (all of them
    // outside a paint): a view that builds its rows one by one need build no others.
    std::pair<int, int> rowsInPaint() const;
    void writeLine(int x, int y, int w, int h, const TDrawBuffer& b);
    void writeBuf(int x, int y, int w, int h, const TCell* cells);
    void writeChar(int x, int y, char c, std::uint8_t color, int count);
    void writeStr(int x, int y, std::string_view str, std::uint8_t color);
    std::uint16_t getColor(std::uint16_t color);
    std::uint8_t mapColor(std::uint8_t index);

    // State and focus.
    bool getState(std::uint16_t aState) const { return (state & aState) == aState; }
    bool isFocused() const;  // selected here and in every owner up to the top
    void select();
    void show();
    void hide();
    void makeFirst();
    TView* topView();

    // Events.
    void clearEvent(TEvent& event);
    bool mouseEvent(TEvent& event, std::uint16_t mask);
    void dragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

    TGroup* owner = nullptr;
    TPoint origin;
    TPoint size;
    TPoint cursor;
    // Set before any view is built: lists, scrollers and buttons show the terminal's cursor
    // on what has the focus (the focused entry, the first text row, the button's title), for
    // screen readers and braille displays, which follow the cursor.
    static inline bool cursorOnFocus = false;
    std::uint8_t growMode = 0;
    std::uint8_t dragMode = dmLimitLoY;
    std::uint16_t helpCtx = 0;
    std::uint16_t state = sfVisible;
    std::uint16_t options = 0;
    std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

    // Where the view's drawing goes during one paint of the screen (set by the program).
    struct PaintTarget {
        platform::ScreenBuffer* screen = nullptr;
        TPoint origin;  // screen position of the view's (0,0)
        TRect clip;     // screen cells the view may write
        // Views hidden in the clip behind one that draws over it all are left out.
        bool skipCovered = true;
    };
    static PaintTarget paintTarget;
    // What the next paint of the screen repaints: everything (needsRepaint), else the screen
    // rectangles that drawView recorded (none when nothing changed). A few are kept apart,
    // so that a view between two changed ones is not drawn; past that they are joined.
    static constexpr int maxDamage = 4;
    struct Damage {
        TRect rects[maxDamage];
        int count = 0;
        void add(const TRect& r);
        bool touches(const TRect& r) const;  // some damage overlaps r
        void clear() { count = 0; }
    };
    static bool needsRepaint;
    static Damage damage;
    // Screen cells that the next paint moves up by `rows` (down when negative) before it
    // paints the damage; rows 0: none.
    struct Moved {
        TRect r;
        int rows = 0;
    };
    static Moved moved;
    // Paints this view (and its shadow) into the current target inside the clip of its owner.
    void paint();

private:
    friend class TGroup;
    // Takes the present bounds, and the owner's present size, as the designed ones.
    void setDesigned();
    // The view's cells on the screen, when every one shows the view: it and each owner are
    // visible, each owner's extent holds it, and no view in front of it or of an owner (nor
    // such a view's shadow) overlaps it. False for a view without cells.
    bool unhidden(TRect& onScreen) const;
    // The view's bounds in its owner, with its shadow's cells when it has one.
    TRect boundsWithShadow() const;
    // An owner's resize places the view from these, never from where an earlier resize put
    // it: so a view cut by a small terminal keeps its size, and every series of sizes that
    // ends at a size shows what that size showed before.
    TRect designed_;
    TPoint designedOwnerSize_;
    bool designedOwnerKnown_ = false;
};

// Sends an event straight to a view; returns the info pointer the handler left, when it
// handled (cleared) the event, else null.
void* message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr);

// Removes a view from its owner and deletes it (nothing for null).
void destroy(TView* view);
