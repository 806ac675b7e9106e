#include "display/sdltext.h"

#include "display/windowrequests.h"

#include "platform/progname.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

// A line of text made into a texture, kept while it and its size stay.
struct line {
    std::string text;
    int size = 0;
    bool bold = false;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    unsigned long drawn = 0; // the frame that last drew it
};

struct textstate {
    bool tried = false;
    std::string file; // the font's
    int size = 0;     // the point size the fonts are open at
    TTF_Font* font = nullptr;
    TTF_Font* bold = nullptr;
    std::deque<line> lines;  // the cache (a deque: its lines stay where they are)
    unsigned long frame = 0; // counted by drawoverlay()
};
textstate text;

// The file of the best font fontconfig has for a family ("" for none).
std::string fontfile(const char* family) {
    std::string file;
    if (!FcInit()) return file;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result;
    FcPattern* got = FcFontMatch(nullptr, want, &result);
    FcChar8* name = nullptr;
    if (got && FcPatternGetString(got, FC_FILE, 0, &name) == FcResultMatch)
        file = reinterpret_cast<const char*>(name);
    if (got) FcPatternDestroy(got);
    FcPatternDestroy(want);
    return file;
}

void closefonts() {
    if (text.font) TTF_CloseFont(text.font);
    if (text.bold) TTF_CloseFont(text.bold);
    text.font = text.bold = nullptr;
}

// The fonts at size pixels: false when there are none.
bool fontsat(int size) {
    if (!text.tried) {
        text.tried = true;
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "%s: no text on the picture: %s\n", programname(), TTF_GetError());
            return false;
        }
        text.file = fontfile("DejaVu Sans");
        if (text.file.empty()) text.file = fontfile("sans-serif");
        if (text.file.empty())
            std::fprintf(stderr, "%s: no text on the picture: fontconfig finds no font\n",
                         programname());
    }
    if (text.file.empty()) return false;
    if (text.font && text.size == size) return true;
    closefonts();
    text.size = size;
    text.font = TTF_OpenFont(text.file.c_str(), size);
    text.bold = TTF_OpenFont(text.file.c_str(), size);
    if (text.bold) TTF_SetFontStyle(text.bold, TTF_STYLE_BOLD);
    if (text.font == nullptr || text.bold == nullptr) {
        std::fprintf(stderr, "%s: no text on the picture: %s\n", programname(), TTF_GetError());
        closefonts();
        text.file.clear();
        return false;
    }
    return true;
}

// The texture of s (from the cache, or made), or nullptr; good for this
// frame (a line this frame drew is never the one that goes).
const line* texture(SDL_Renderer* r, const std::string& s, bool bold) {
    for (line& l : text.lines)
        if (l.text == s && l.size == text.size && l.bold == bold && l.texture) {
            l.drawn = text.frame;
            return &l;
        }
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(bold ? text.bold : text.font, s.empty() ? " " : s.c_str(), white);
    if (surface == nullptr) return nullptr;
    line l{s,          text.size,  bold,      SDL_CreateTextureFromSurface(r, surface),
           surface->w, surface->h, text.frame};
    SDL_FreeSurface(surface);
    if (l.texture == nullptr) return nullptr;
    // a small cache: the oldest goes
    if (text.lines.size() >= 48 && text.lines.front().drawn != text.frame) {
        SDL_DestroyTexture(text.lines.front().texture);
        text.lines.pop_front();
    }
    text.lines.push_back(l);
    return &text.lines.back();
}

// A dark box behind text, so it reads over any colours.
void box(SDL_Renderer* r, int x, int y, int w, int h, Uint8 alpha) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, alpha);
    const SDL_Rect rect{x, y, w, h};
    SDL_RenderFillRect(r, &rect);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
}

void put(SDL_Renderer* r, const line* l, int x, int y) {
    if (l == nullptr) return;
    const SDL_Rect at{x, y, l->w, l->h};
    SDL_RenderCopy(r, l->texture, nullptr, &at);
}

// A single line in a box at (x, y) (y < 0: from the bottom).
void single(SDL_Renderer* r, const std::string& s, int outh, int pad, int y) {
    const line* l = texture(r, s, false);
    if (l == nullptr) return;
    const int top = y >= 0 ? y : outh - l->h - 2 * pad + y + 1;
    box(r, pad, top, l->w + 2 * pad, l->h + 2 * pad, 170);
    put(r, l, 2 * pad, top + pad);
}

} // namespace

bool drawoverlay(SDL_Renderer* r, int outw, int outh, const overlaytext& t) {
    if (t.top.empty() && t.bottom.empty() && t.panel.empty()) return true;
    ++text.frame;
    // About 40 lines to the output's height, never smaller than 12 pixels.
    if (!fontsat(textheight(outw, outh))) return false;
    const int pad = textpadding(text.size);
    if (!t.top.empty()) single(r, t.top, outh, pad, pad);
    if (!t.bottom.empty()) single(r, t.bottom, outh, pad, -pad);
    if (!t.panel.empty()) {
        const std::vector<std::string> rows = panelrows(t.panel);
        int w = 0, h = 0;
        std::vector<const line*> made;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const line* l = texture(r, rows[i], i == 0);
            made.push_back(l);
            if (l) w = std::max(w, l->w), h += l->h;
        }
        const int bw = w + 4 * pad, bh = h + 3 * pad;
        const int x = (outw - bw) / 2, y = (outh - bh) / 2;
        box(r, x, y, bw, bh, 215);
        int at = y + pad;
        for (std::size_t i = 0; i < made.size(); ++i) {
            put(r, made[i], x + 2 * pad, at);
            if (made[i]) at += made[i]->h;
            if (i == 0) at += pad; // below the heading
        }
    }
    return true;
}

void closeoverlay() {
    for (line& l : text.lines) SDL_DestroyTexture(l.texture);
    text.lines.clear();
    closefonts();
}
