#pragma once

#include "tools/artwork/documentrender.h"

namespace Artwork {

struct Picture
{
    QImage image;
    QList<PlacedBlock> blocks; // every block of text or picture, in picture coordinates
};

// The operating instructions (CZSM.jpg) from docs/manual.html, with the parts
// "header", "body", "band" (the middle link's band) and "footer". The body
// flows around the middle band.
bool manualPicture(const HtmlParts &doc, const FigureSource &figures, Picture *out, QString *error);

// The growth knowledge page (SZFYZS.jpg) from docs/growth-knowledge.html,
// with the parts "header", "body" and "footer" (kept at the bottom).
bool knowledgePicture(const HtmlParts &doc, const FigureSource &figures, Picture *out, QString *error);

} // namespace Artwork
