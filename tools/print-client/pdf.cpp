#include "tools/print-client/pdf.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <Error.h>
#include <ErrorCodes.h>
#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>

#include "tools/print-client/glyph_blit.h"
#include "tools/print-client/glyph_cache.h"

// Poppler finds the fonts a PDF does not embed through fontconfig's default
// configuration, which fontconfig keeps for the life of the process: the leak
// checker of the sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace korla::print {
namespace {

// Poppler's settings, made when the first document opens and dropped with
// the last, as poppler's own C++ interface keeps them (their font lookups
// are let go then); damaged files are reported by what Open and Render
// return, poppler's own complaints stay quiet.
std::shared_ptr<void> PopplerSettings() {
  static std::mutex mutex;
  static std::weak_ptr<void> current;
  std::lock_guard lock(mutex);
  if (auto held = current.lock()) return held;
  globalParams = std::make_unique<GlobalParams>();
  setErrorCallback([](ErrorCategory, Goffset, const char*) {});
  std::shared_ptr<void> held(nullptr, [](void*) {
    std::lock_guard lock(mutex);
    globalParams.reset();
  });
  current = held;
  return held;
}

// x / 255 as poppler rounds it.
BYTE Div255(int x) { return static_cast<BYTE>((x + (x >> 8) + 0x80) >> 8); }

// Eight 16-bit values of (255 - a) * 255 + a * g, divided by 255 as Div255 does.
__m128i Composite8(__m128i grey, __m128i coverage) {
  const __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), coverage), _mm_set1_epi16(255)),
                                  _mm_mullo_epi16(coverage, grey));
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(0x80)), 8);
}

// Whether any of the sixteen pixels is covered, so that it may not be bare paper.
bool Composite16(BYTE* grey, const BYTE* coverage) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(255)))) == 0xFFFF) return true;
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(grey), _mm_set1_epi8(static_cast<char>(255)));
    return false;
  }
  const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey));
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = Composite8(_mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(a, zero));
  const __m128i high = Composite8(_mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(a, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(grey), _mm_packus_epi16(low, high));
  return true;
}

// Poppler's grey output for one band of a page. A page is rendered band by
// band, each band running through the whole page: characters whose glyphs
// cannot reach the band are passed over before their glyphs are made, which
// is most of the work of a page of text. A filled character's glyph is made
// once a job, by poppler, into the renderer's own cache, and drawn from it.
class BandOutput : public SplashOutputDev {
 public:
  using SplashOutputDev::SplashOutputDev;

  void startPage(int pageNum, GfxState* state, XRef* xref) override {
    SplashOutputDev::startPage(pageNum, state, xref);
    transferSet_ = false;
  }

  void updateTransfer(GfxState* state) override {
    SplashOutputDev::updateTransfer(state);
    for (int i = 0; i < 4; ++i) transferSet_ = transferSet_ || state->getTransfer()[i] != nullptr;
  }

  void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY, CharCode code, int nBytes,
                const Unicode* u, int uLen) override {
    // Characters that add to a clip path count wherever they lie.
    if ((state->getRender() & 4) == 0 && OutsideBand(*state, x - originX, y - originY)) return;
    if (state->getRender() != 0 || state->getFillColorSpace()->isNonMarking()) {
      SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
      return;
    }
    // A filled character: its glyph as made before, else as poppler draws it.
    const GlyphPlace place = PlaceGlyph(*getSplash(), x - originX, y - originY);
    const GlyphKey key{KeyOf(*state), static_cast<int>(code), place.xFrac, place.yFrac};
    const auto glyph = glyphs_.Find(key);
    if (glyph && *glyph) {
      DrawGlyph(*getSplash(), **glyph, x - originX, y - originY, place, !transferSet_);
      return;
    }
    SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    // Poppler made the font of this text state to draw it (or took it from its fonts).
    if (SplashFont* font = getCurrentFont(); font && !glyph) glyphs_.Keep(key, *font, place.x, place.y, *getSplash()->getClip());
  }

  // Lays the band on white paper by its coverage, as poppler does at the end
  // of a page (grey = (coverage * grey + (255 - coverage) * 255) / 255,
  // rounded as poppler rounds), sixteen pixels at a time: runs of bare paper
  // and of fully covered pixels, most of a page, take no arithmetic. Notes
  // in each row where anything covers the paper.
  void endPage() override {
    SplashBitmap* bitmap = getBitmap();
    const bool composite = bitmap && bitmap->getAlphaPtr() && bitmap->getMode() == splashModeMono8;
    if (!composite) SplashOutputDev::endPage();
    const int width = bitmap ? bitmap->getWidth() : 0;
    ink_.assign(bitmap ? static_cast<std::size_t>(bitmap->getHeight()) : 0, PdfDocument::Ink{0, width});
    if (!composite) return;
    for (int y = 0; y < bitmap->getHeight(); ++y) {
      BYTE* grey = bitmap->getDataPtr() + static_cast<std::size_t>(y) * bitmap->getRowSize();
      const BYTE* coverage = bitmap->getAlphaPtr() + static_cast<std::size_t>(y) * width;
      int left = width, right = 0, x = 0;
      for (; x + 16 <= width; x += 16) {
        if (!Composite16(grey + x, coverage + x)) continue;
        left = std::min(left, x);
        right = x + 16;
      }
      for (; x < width; ++x) {
        grey[x] = Div255((255 - coverage[x]) * 255 + coverage[x] * grey[x]);
        if (coverage[x] == 0) continue;
        left = std::min(left, x);
        right = x + 1;
      }
      ink_[y] = {left, right};
    }
  }

  // The rows of the band last rendered: where each may hold anything but bare paper.
  std::span<const PdfDocument::Ink> ink() const { return ink_; }

 private:
  FontKey KeyOf(const GfxState& state) {
    const GfxFont* font = state.getFont().get();
    const double* text = state.getTextMat();
    const SplashCoord* page = getSplash()->getMatrix();
    return FontKey{font ? *font->getID() : Ref::INVALID(), {text[0], text[1], text[2], text[3]}, state.getFontSize(),
                   state.getHorizScaling(), {page[0], page[1], page[2], page[3]}};
  }
  // The glyphs of the job: those of body text at a printer's resolution take
  // about a kilobyte each.
  GlyphCache glyphs_{16 << 20};
  bool transferSet_ = false;  // a transfer function was set on the page
  std::vector<PdfDocument::Ink> ink_;

  // Whether the glyph drawn at (x, y) (user space) lies wholly above or below the band.
  bool OutsideBand(const GfxState& state, double x, double y) {
    const GfxFont* font = state.getFont().get();
    if (!font) return false;
    // How far a glyph reaches from its origin, in ems: its font's box, at
    // least one and a half, with a quarter more for glyphs beyond their box.
    const double* box = font->getFontBBox();
    double ems = 1.5;
    for (int i = 0; i < 4; ++i) ems = std::max(ems, std::abs(box[i]));
    ems *= 1.25;
    const double* text = state.getTextMat();
    const double* ctm = state.getCTM();
    const double size = state.getFontSize(), horizontal = size * state.getHorizScaling();
    // Rows a unit of glyph space moves across and up the glyph.
    const double across = std::abs(text[0] * horizontal * ctm[1] + text[1] * horizontal * ctm[3]);
    const double up = std::abs(text[2] * size * ctm[1] + text[3] * size * ctm[3]);
    const double reach = ems * (across + up) + 2;
    double deviceX = 0, deviceY = 0;
    state.transform(x, y, &deviceX, &deviceY);
    return deviceY + reach < 0 || deviceY - reach > getBitmapHeight();
  }
};

std::string PageName(int index) { return "page " + std::to_string(index + 1); }

// A page's size in pixels at a resolution, as poppler rounds it.
LONG Pixels(double points, double dpi) { return static_cast<LONG>(points * dpi / 72 + 0.5); }

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::Open(const std::filesystem::path& path, std::string* error) {
  auto settings = PopplerSettings();
  auto document = std::make_unique<PDFDoc>(std::make_unique<GooString>(path.string()));
  if (!document->isOk()) {
    *error = document->getErrorCode() == errEncrypted ? "the PDF file is locked with a password" : "not a readable PDF file";
    return nullptr;
  }
  std::unique_ptr<PdfDocument> pdf(new PdfDocument(std::move(settings), std::move(document)));
  if (pdf->pages_ <= 0) {
    *error = "the PDF file has no pages";
    return nullptr;
  }
  return pdf;
}

PdfDocument::PdfDocument(std::shared_ptr<void> settings, std::unique_ptr<PDFDoc> document)
    : settings_(std::move(settings)), document_(std::move(document)), pages_(document_->getNumPages()) {}

PdfDocument::~PdfDocument() = default;

std::optional<PageSize> PdfDocument::Size(int index, std::string* error) const {
  if (index < 0 || index >= pages_ || !document_->getPage(index + 1)) {
    *error = PageName(index) + " cannot be read";
    return std::nullopt;
  }
  const int page = index + 1;
  PageSize size{document_->getPageCropWidth(page), document_->getPageCropHeight(page)};
  if (document_->getPageRotate(page) % 180 != 0) std::swap(size.width, size.height);
  return size;
}

std::optional<GreyPage> PdfDocument::Render(int index, double dpi, std::string* error) {
  GreyPage page;
  const bool rendered = Render(index, dpi, 0, [&page](const Band& band) {
    page.width = band.width;
    page.height = band.rows;
    page.rows.assign(band.pixels, band.pixels + static_cast<std::size_t>(band.stride) * band.rows);
    return band.stride == page.stride();
  }, error);
  if (!rendered) return std::nullopt;
  return page;
}

bool PdfDocument::Render(int index, double dpi, int bandRows, const std::function<bool(const Band&)>& take, std::string* error) {
  const auto size = Size(index, error);
  if (!size) return false;
  const double width = size->width * dpi / 72, height = size->height * dpi / 72;
  if (!(width >= 1 && height >= 1)) {
    *error = PageName(index) + " cannot be rendered";
    return false;
  }
  if (width > kMaxSide || height > kMaxSide || width * height > static_cast<double>(kMaxPixels)) {
    *error = PageName(index) + " is too large";
    return false;
  }
  const LONG pageWidth = Pixels(size->width, dpi), pageHeight = Pixels(size->height, dpi);
  if (!output_) {
    // White paper, no anti-aliasing of shapes or glyphs and no hinting: the
    // settings of poppler's own grey rendering for print.
    SplashColor white{255, 255, 255, 255};
    output_ = std::make_unique<BandOutput>(splashModeMono8, 4, false, white, true);
    output_->setFontAntialias(false);
    output_->setFreeTypeHinting(false, false);
    output_->setVectorAntialias(false);
    output_->startDoc(document_.get());
  }
  // Every band is as tall as the first (the last reaches past the page), so
  // that the renderer keeps one band's memory for the whole job.
  const LONG band = bandRows > 0 ? std::min<LONG>(bandRows, pageHeight) : pageHeight;
  for (LONG top = 0; top < pageHeight; top += band) {
    document_->displayPageSlice(output_.get(), index + 1, dpi, dpi, 0, false, true, false, 0, top, pageWidth, band);
    SplashBitmap* bitmap = output_->getBitmap();
    if (!bitmap || bitmap->getMode() != splashModeMono8 || bitmap->getWidth() != pageWidth || bitmap->getHeight() != band ||
        bitmap->getRowSize() != ((pageWidth + 3) & ~3)) {
      *error = PageName(index) + " cannot be rendered";
      return false;
    }
    const LONG rows = std::min(band, pageHeight - top);
    const std::span<const Ink> ink = static_cast<const BandOutput&>(*output_).ink();
    if (ink.size() < static_cast<std::size_t>(rows)) {
      *error = PageName(index) + " cannot be rendered";
      return false;
    }
    if (!take(Band{pageWidth, top, rows, bitmap->getRowSize(), bitmap->getDataPtr(), ink.first(rows)})) {
      *error = PageName(index) + " could not be drawn";
      return false;
    }
  }
  return true;
}

}  // namespace korla::print
