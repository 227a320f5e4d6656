#include "reporting/pdf_writer.h"

#include <hpdf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "base/path_text.h"
#include "base/text_encoding.h"

namespace rs::reporting {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A text may hold NUL, as Oracle keeps it inside VARCHAR2. It has no glyph
// and no width in the layout's metrics; libharu takes C strings, where it
// would end the text: it is left out, and the rest is drawn.
std::string withoutNul(std::string text) {
  std::erase(text, '\0');
  return text;
}

HPDF_REAL pt(double mm) { return static_cast<HPDF_REAL>(mm * kPointsPerMm); }

const char* baseFontName(FontStyle s) {
  switch (s) {
    case FontStyle::Bold: return "Helvetica-Bold";
    case FontStyle::Italic: return "Helvetica-Oblique";
    case FontStyle::BoldItalic: return "Helvetica-BoldOblique";
    default: return "Helvetica";
  }
}

HPDF_REAL unit(uint8_t c) { return static_cast<HPDF_REAL>(c / 255.0); }

}  // namespace

struct PdfWriter::Impl {
  HPDF_Doc doc = nullptr;
  HPDF_Font fonts[4] = {};
  std::vector<HPDF_Image> images;  // by image id; null until first drawn
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
  bool saved = false;
  int pageCount = 0;

  // libharu reports through this callback and then returns an error code;
  // the first error is kept and thrown by check() once control is back here.
  static void HPDF_STDCALL onError(HPDF_STATUS error, HPDF_STATUS detail, void* self) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->error == HPDF_OK) {
      impl->error = error;
      impl->detail = detail;
    }
  }

  void check() {
    if (error == HPDF_OK) return;
    char code[32];
    std::snprintf(code, sizeof code, "0x%04X/%u", static_cast<unsigned>(error), static_cast<unsigned>(detail));
    error = HPDF_OK;
    HPDF_ResetError(doc);
    throw Error(formatMessage("The PDF document could not be written (libharu error %s)", {code}));
  }

  HPDF_Font font(FontStyle s) {
    HPDF_Font& f = fonts[static_cast<int>(s)];
    if (!f) f = HPDF_GetFont(doc, baseFontName(s), "WinAnsiEncoding");
    return f;
  }

  HPDF_Image image(int id, const ImageStore& store) {
    if (id >= static_cast<int>(images.size())) images.resize(static_cast<size_t>(id) + 1, nullptr);
    HPDF_Image& img = images[static_cast<size_t>(id)];
    if (!img) {
      const Bitmap& b = store.bitmap(id);
      if (b.rgb.size() != static_cast<size_t>(b.width) * static_cast<size_t>(b.height) * 3)
        throw Error("A report picture has the wrong number of pixels");
      img = HPDF_LoadRawImageFromMem(doc, b.rgb.data(), static_cast<HPDF_UINT>(b.width),
                                     static_cast<HPDF_UINT>(b.height), HPDF_CS_DEVICE_RGB, 8);
    }
    return img;
  }

  void drawPage(const Page& page, const ImageStore& store) {
    HPDF_Page p = HPDF_AddPage(doc);
    ++pageCount;
    HPDF_Page_SetWidth(p, pt(page.widthMm));
    HPDF_Page_SetHeight(p, pt(page.heightMm));
    const double height = page.heightMm;
    // Graphics state as written to this page so far.
    bool inText = false;
    HPDF_Font currentFont = nullptr;
    double currentSize = 0;
    Rgb fill{0, 0, 0}, stroke{0, 0, 0};
    double lineWidth = 1.0;  // the PDF default
    auto setFill = [&](Rgb c) {
      if (c == fill) return;
      HPDF_Page_SetRGBFill(p, unit(c.r), unit(c.g), unit(c.b));
      fill = c;
    };
    auto endText = [&] {
      if (inText) HPDF_Page_EndText(p);
      inText = false;
    };
    std::string ansi;
    for (const Primitive& item : page.items) {
      if (auto* t = std::get_if<TextRun>(&item)) {
        if (!inText) {
          setFill(Rgb{});
          HPDF_Page_BeginText(p);
          inText = true;
        }
        HPDF_Font f = font(t->font.style);
        if (f != currentFont || t->font.sizePt != currentSize) {
          HPDF_Page_SetFontAndSize(p, f, static_cast<HPDF_REAL>(t->font.sizePt));
          currentFont = f;
          currentSize = t->font.sizePt;
        }
        ansi = withoutNul(utf8ToAnsi(t->text, 1252));
        HPDF_Page_TextOut(p, pt(t->textLeft()), pt(height - t->baseline()), ansi.c_str());
      } else if (auto* l = std::get_if<LineRun>(&item)) {
        endText();
        if (l->thicknessPt != lineWidth) {
          HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(l->thicknessPt));
          lineWidth = l->thicknessPt;
        }
        if (!(l->color == stroke)) {
          HPDF_Page_SetRGBStroke(p, unit(l->color.r), unit(l->color.g), unit(l->color.b));
          stroke = l->color;
        }
        HPDF_Page_MoveTo(p, pt(l->x1), pt(height - l->y1));
        HPDF_Page_LineTo(p, pt(l->x2), pt(height - l->y2));
        HPDF_Page_Stroke(p);
      } else if (auto* r = std::get_if<RectRun>(&item)) {
        endText();
        setFill(r->fill);
        HPDF_Page_Rectangle(p, pt(r->left), pt(height - r->top - r->height), pt(r->width), pt(r->height));
        HPDF_Page_Fill(p);
      } else if (auto* i = std::get_if<ImageRun>(&item)) {
        endText();
        HPDF_Image img = image(i->imageId, store);
        check();
        HPDF_Page_DrawImage(p, img, pt(i->left), pt(height - i->top - i->height), pt(i->width), pt(i->height));
      }
    }
    endText();
    check();
  }
};

PdfWriter::PdfWriter(const PdfOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->doc = HPDF_New(&Impl::onError, impl_.get());
  if (!impl_->doc) throw Error("The PDF document could not be created");
  HPDF_SetCompressionMode(impl_->doc, options.compress ? HPDF_COMP_ALL : HPDF_COMP_NONE);
  if (!options.title.empty()) HPDF_SetInfoAttr(impl_->doc, HPDF_INFO_TITLE, utf8ToAnsi(options.title, 1252).c_str());
  if (!options.producer.empty())
    HPDF_SetInfoAttr(impl_->doc, HPDF_INFO_PRODUCER, utf8ToAnsi(options.producer, 1252).c_str());
  if (!options.creator.empty())
    HPDF_SetInfoAttr(impl_->doc, HPDF_INFO_CREATOR, utf8ToAnsi(options.creator, 1252).c_str());
  const DateParts d = options.creationDate.parts();
  HPDF_Date date{};
  date.year = d.year;
  date.month = d.month;
  date.day = d.day;
  date.hour = d.hour;
  date.minutes = d.minute;
  date.seconds = d.second;
  date.ind = ' ';
  HPDF_SetInfoDateAttr(impl_->doc, HPDF_INFO_CREATION_DATE, date);
  impl_->check();
}

PdfWriter::~PdfWriter() {
  if (impl_->doc) HPDF_Free(impl_->doc);
}

void PdfWriter::addPage(const Page& page, const ImageStore& images) {
  if (impl_->saved) throw Error("The PDF document is already complete");
  impl_->drawPage(page, images);
}

void PdfWriter::save(const std::function<void(const uint8_t*, size_t)>& out) {
  Impl& m = *impl_;
  if (!m.saved) {
    if (m.pageCount == 0) HPDF_AddPage(m.doc);  // a PDF needs one page
    HPDF_SaveToStream(m.doc);
    m.check();
    m.saved = true;
  }
  HPDF_ResetStream(m.doc);
  HPDF_UINT32 left = HPDF_GetStreamSize(m.doc);
  std::vector<uint8_t> buffer(64 * 1024);
  while (left > 0) {
    HPDF_UINT32 n = std::min<HPDF_UINT32>(left, static_cast<HPDF_UINT32>(buffer.size()));
    const HPDF_STATUS st = HPDF_ReadFromStream(m.doc, buffer.data(), &n);
    if (st != HPDF_OK && st != HPDF_STREAM_EOF) m.check();
    if (n == 0) break;
    out(buffer.data(), n);
    left -= n;
  }
  m.check();
}

std::vector<uint8_t> PdfWriter::saveToMemory() {
  std::vector<uint8_t> bytes;
  save([&](const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); });
  return bytes;
}

void PdfWriter::saveTo(OutputFile& out) {
  const std::string name = pathToUtf8(out.target());
  std::ofstream file(out.tempPath(), std::ios::binary | std::ios::trunc);
  if (!file) throw IoError(formatMessage("Cannot create file \"%s\"", {name}));
  save([&](const uint8_t* data, size_t size) { file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); });
  file.close();
  if (!file) throw IoError(formatMessage("Cannot write file \"%s\"", {name}));
}

void PdfWriter::saveToFile(const std::string& path) {
  OutputFile out(utf8ToPath(path));
  saveTo(out);
  out.commit();
}

std::vector<uint8_t> renderPdf(Report& report, const LayoutOptions& layout, const PdfOptions& pdf) {
  PdfWriter writer(pdf);
  layoutReport(report, writer, layout);
  return writer.saveToMemory();
}

void writePdfFile(Report& report, const std::string& path, const LayoutOptions& layout, const PdfOptions& pdf) {
  PdfWriter writer(pdf);
  layoutReport(report, writer, layout);
  writer.saveToFile(path);
}

}  // namespace rs::reporting
