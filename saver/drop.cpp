// Dropping balls.  Every move is composed off the screen and written to the
// screen in two transfers whose pixels are already final, so the ball never
// flickers, also where its old and new places overlap.
#include "saver/drop.h"

#include "saver/paint.h"
#include "saver/saver_window.h"
#include "settings/settings.h"

// Lets balls fall one after another, each as a sprite: an image on black, the colour key, plus a
// copy of the screen beneath it. BuildDropSprite makes the image, saves what lies under it and
// then shows it; DropNextBall works out the next height and has MoveSprite carry it out.
// RemoveSprite puts the background back and frees both bitmaps. CurrentLine, CurrentBall and
// DropVelocity hold the progress between calls, so a ball's sprite must be built before
// DropNextBall reaches it.
const COLORREF TransparentColour = RGB(0, 0, 0);
int16_t DropVelocity;

static int16_t ScreenWidth() { return ClientRect.right - ClientRect.left; }
static int16_t ScreenHeight() { return ClientRect.bottom - ClientRect.top; }

void BuildDropSprite(HWND window, Ball* ball, int16_t line, int16_t index) {
    (void)line;  // every line starts at the same height
    // BallPixels is borrowed while the ball is painted at sprite size, and put back below.
    int16_t keptPixels = Settings.BallPixels;
    Settings.BallPixels = SPRITE_SIZE;
    // Centres the row: with 6 balls, ball 0 starts three sprite widths left of the middle.
    int16_t x = (int16_t)(ScreenWidth() / 2 - (BallsInUse() * SPRITE_SIZE) / 2 +
                          index * SPRITE_SIZE);
    SetRect(&ball->Square, 0, 0, SPRITE_SIZE, SPRITE_SIZE);

    HDC screen = GetDC(window);
    HDC work = CreateCompatibleDC(screen);
    NumeralFont numerals = SelectNumeralFont(work, SPRITE_SIZE);
    // Blue numerals, since black ones would match the colour key and become see-through.
    SetTextColor(work, RGB(0, 0, 255));
    HBITMAP picture = CreateCompatibleBitmap(screen, SPRITE_SIZE, SPRITE_SIZE);
    HGDIOBJ oldBitmap = SelectObject(work, picture);

    HBRUSH key = CreateSolidBrush(TransparentColour);
    FillRect(work, &ball->Square, key);
    DeleteObject(key);
    PaintBall(work, ball, FALSE);

    // A bitmap can be selected into one device context at a time, and MakeSpriteImage selects this
    // one into its own.
    if (oldBitmap) SelectObject(work, oldBitmap);
    ReleaseNumeralFont(work, numerals);

    // Starts 60 pixels above the top edge, so the ball falls into view.
    MakeSpriteImage(screen, picture, x, -60, SPRITE_SIZE, SPRITE_SIZE, &ball->Sprite);
    // Saved before the sprite is shown; the other way round, the ball itself would become part of
    // its background.
    SaveSpriteUnderneath(screen, &ball->Sprite);
    ShowSprite(screen, &ball->Sprite);

    Settings.BallPixels = keptPixels;
    SetRect(&ball->Square, -60, -60, -10, -10);

    DeleteObject(picture);
    DeleteDC(work);
    ReleaseDC(window, screen);
}

// Copies source, so the caller still owns it and may delete it. An earlier image is deleted first,
// which is why Image must be 0 or a live handle on entry.
void MakeSpriteImage(HDC dc, HBITMAP source, int16_t x, int16_t y, int16_t width,
                     int16_t height, struct Sprite* sprite) {
    sprite->X = x;
    sprite->Y = y;
    sprite->DrawX = x;
    sprite->DrawY = y;
    sprite->Width = width;
    sprite->Height = height;
    if (sprite->Image) DeleteObject(sprite->Image);

    HBITMAP image = CreateCompatibleBitmap(dc, width, height);
    HDC from = CreateCompatibleDC(dc);
    HDC to = CreateCompatibleDC(dc);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, image);
    BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    if (oldFrom) SelectObject(from, oldFrom);
    if (oldTo) SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    sprite->Image = image;
}

void SaveSpriteUnderneath(HDC dc, struct Sprite* sprite) {
    if (sprite->Underneath) DeleteObject(sprite->Underneath);
    HBITMAP under = CreateCompatibleBitmap(dc, sprite->Width, sprite->Height);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, under);
    BitBlt(memory, 0, 0, sprite->Width, sprite->Height, dc, sprite->DrawX, sprite->DrawY,
           SRCCOPY);
    if (old) SelectObject(memory, old);
    DeleteDC(memory);
    sprite->Underneath = under;
}

// Composes off the screen and writes once. In the mask, key pixels become white and ball pixels
// black. AND then keeps the background where the mask is white and clears it where the ball goes;
// OR adds the ball there and leaves the rest alone, because the key is black, that is 0.
void ShowSprite(HDC screen, struct Sprite* sprite) {
    int16_t w = sprite->Width, h = sprite->Height;
    HDC image = CreateCompatibleDC(screen);
    HDC mask = CreateCompatibleDC(screen);
    HDC compose = CreateCompatibleDC(screen);
    HBITMAP maskBits = CreateCompatibleBitmap(mask, w, h);  // monochrome: a fresh memory DC
    HBITMAP composeBits = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldImage = SelectObject(image, sprite->Image);
    HGDIOBJ oldMask = SelectObject(mask, maskBits);
    HGDIOBJ oldCompose = SelectObject(compose, composeBits);
    // A copy from colour to monochrome turns pixels of the source's background colour white and
    // all others black, so this call decides what is transparent.
    COLORREF oldBk = SetBkColor(image, TransparentColour);

    BitBlt(mask, 0, 0, w, h, image, 0, 0, SRCCOPY);
    BitBlt(compose, 0, 0, w, h, screen, sprite->DrawX, sprite->DrawY, SRCCOPY);
    BitBlt(compose, 0, 0, w, h, mask, 0, 0, SRCAND);
    BitBlt(compose, 0, 0, w, h, image, 0, 0, SRCPAINT);
    BitBlt(screen, sprite->DrawX, sprite->DrawY, w, h, compose, 0, 0, SRCCOPY);

    SetBkColor(image, oldBk);
    if (oldImage) SelectObject(image, oldImage);
    if (oldMask) SelectObject(mask, oldMask);
    if (oldCompose) SelectObject(compose, oldCompose);
    DeleteObject(maskBits);
    DeleteObject(composeBits);
    DeleteDC(image);
    DeleteDC(mask);
    DeleteDC(compose);
}

// dx and dy are old minus new, so they give the old place as seen from the new one. Moving down
// from y 100 to 110 makes dy -10: the old square begins 10 pixels above the new one. The opposite
// offset, -dy, gives the new place as seen from the old.
void MoveSprite(HWND window, int16_t x, int16_t y, struct Sprite* sprite) {
    int16_t dx = (int16_t)(sprite->X - x), dy = (int16_t)(sprite->Y - y);
    sprite->X = x;
    sprite->Y = y;
    sprite->DrawX = (int16_t)(sprite->DrawX - dx);
    sprite->DrawY = (int16_t)(sprite->DrawY - dy);
    int16_t w = sprite->Width, h = sprite->Height;
    int16_t nx = sprite->DrawX, ny = sprite->DrawY;

    HDC screen = GetDC(window);
    HDC image = CreateCompatibleDC(screen);
    HDC mask = CreateCompatibleDC(screen);
    HDC compose = CreateCompatibleDC(screen);
    HDC fresh = CreateCompatibleDC(screen);
    HDC old = CreateCompatibleDC(screen);
    HBITMAP maskBits = CreateCompatibleBitmap(mask, w, h);  // monochrome: a fresh memory DC
    HBITMAP composeBits = CreateCompatibleBitmap(screen, w, h);
    HBITMAP freshBits = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldImage = SelectObject(image, sprite->Image);
    COLORREF oldBk = SetBkColor(image, TransparentColour);
    HGDIOBJ oldMask = SelectObject(mask, maskBits);
    HGDIOBJ oldCompose = SelectObject(compose, composeBits);
    HGDIOBJ oldFresh = SelectObject(fresh, freshBits);
    HGDIOBJ oldOld = SelectObject(old, sprite->Underneath);

    BitBlt(mask, 0, 0, w, h, image, 0, 0, SRCCOPY);
    // Where the places overlap, this copy of the screen still shows the ball. The next line lays
    // the saved background over that part, leaving fresh without the ball.
    BitBlt(fresh, 0, 0, w, h, screen, nx, ny, SRCCOPY);
    BitBlt(fresh, dx, dy, w, h, old, 0, 0, SRCCOPY);
    // Draws into the old square the part of the ball that now reaches into it. This has to follow
    // the copy into fresh, which needs the saved background still clean of the ball.
    BitBlt(old, -dx, -dy, w, h, mask, 0, 0, SRCAND);
    BitBlt(old, -dx, -dy, w, h, image, 0, 0, SRCPAINT);
    BitBlt(compose, 0, 0, w, h, fresh, 0, 0, SRCCOPY);
    BitBlt(compose, 0, 0, w, h, mask, 0, 0, SRCAND);
    BitBlt(compose, 0, 0, w, h, image, 0, 0, SRCPAINT);
    // Both transfers carry the same pixels where they overlap, so the second changes nothing the
    // first has put there.
    BitBlt(screen, nx, ny, w, h, compose, 0, 0, SRCCOPY);
    BitBlt(screen, nx + dx, ny + dy, w, h, old, 0, 0, SRCCOPY);

    if (oldImage) SelectObject(image, oldImage);
    SetBkColor(image, oldBk);
    if (oldMask) SelectObject(mask, oldMask);
    if (oldCompose) SelectObject(compose, oldCompose);
    if (oldFresh) SelectObject(fresh, oldFresh);
    if (oldOld) SelectObject(old, oldOld);

    // The sprite takes over freshBits as the background for its next move. Both bitmaps were
    // deselected above, so the old one can be deleted and the new one selected again.
    if (sprite->Underneath) DeleteObject(sprite->Underneath);
    sprite->Underneath = freshBits;
    DeleteObject(maskBits);
    DeleteObject(composeBits);
    DeleteDC(image);
    DeleteDC(mask);
    DeleteDC(compose);
    DeleteDC(fresh);
    DeleteDC(old);
    ReleaseDC(window, screen);
}

// Makes one step per call. Returns 1 once the last ball of the last line has come to rest, with
// the position back at the first ball, and 0 otherwise.
int16_t DropNextBall(HWND window) {
    Ball* ball = &BallTable[CurrentLine][CurrentBall];
    int16_t floor = (int16_t)(ScreenHeight() - (CurrentLine * SPRITE_SIZE + SPRITE_SIZE));
    DropVelocity++;
    int16_t y = (int16_t)(ball->Sprite.DrawY + DropVelocity);
    if (y > floor) y = floor;
    MoveSprite(window, ball->Sprite.DrawX, y, &ball->Sprite);
    if (y != floor) return 0;
    // Bounces at half speed, cut toward zero. Landing at 4 gives -2; the next calls use -1, 0 and
    // 1, so the ball rises one pixel, hangs and lands again. At speed 1 or less it rests and the
    // next ball follows.
    if (DropVelocity > 1) {
        DropVelocity = (int16_t)(-DropVelocity / 2);
        return 0;
    }
    if (CurrentBall == BallsInUse() - 1) {
        if (CurrentLine == LinesInUse() - 1) {
            CurrentLine = 0;
            CurrentBall = 0;
            return 1;
        }
        CurrentLine++;
        CurrentBall = 0;
    } else {
        CurrentBall++;
    }
    return 0;
}

// Moving the sprite beyond the bottom right corner makes MoveSprite restore the background at the
// old place. Without a window nothing is drawn and just the bitmaps are freed.
void RemoveSprite(HWND window, Ball* ball) {
    if (window)
        MoveSprite(window, (int16_t)(ScreenWidth() + 100), (int16_t)(ScreenHeight() + 100),
                   &ball->Sprite);
    ReleaseSprite(&ball->Sprite);
}

// Zeroing the handles makes a second call do nothing and lets MakeSpriteImage start afresh.
void ReleaseSprite(struct Sprite* sprite) {
    if (sprite->Image) {
        DeleteObject(sprite->Image);
        sprite->Image = 0;
    }
    if (sprite->Underneath) {
        DeleteObject(sprite->Underneath);
        sprite->Underneath = 0;
    }
}

void ResetDropForTests() { DropVelocity = 0; }
