/*
 * Zips a prebuilt document.xml from disk, together with fixed content-type and package-relation
 * parts, into a .docx file through libzip. Any failure while opening, adding, setting compression
 * or closing discards the archive and throws AppError with libzip's message.
 */
#include "framework/export/docxpackage.h"

#include "core/apperror.h"
#include "framework/export/exportdocument.h"

#include <QFile>
#include <zip.h>

namespace ExportDocument {

namespace {

// Declares the types of the .rels and .xml parts and marks document.xml as the main
// word-processing part.
const QByteArray ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>\n";

const QByteArray PackageRelations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>\n";

} // namespace

void writeDocx(const QString &path, const QString &documentFile)
{
    int code = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // When zip_open fails there is no archive to ask, so the reason is built from the returned
    // error code.
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw AppError(cannotWrite(path, reason));
    }
    // Discarding drops the pending changes without writing them; the lambda always throws, so
    // callers never continue past it.
    const auto fail = [&] {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        throw AppError(cannotWrite(path, reason));
    };
    // The quickest compression: the document part of a long list is large
    // and so repetitive that the stronger levels gain little and take
    // several times as long.
    const auto add = [&](const char *name, zip_source_t *source) {
        const zip_int64_t index =
            source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        // A null source gives index -1, so one check covers both failures; zip_file_add takes
        // ownership of the source only on success, which is why it is freed here.
        if (index < 0) {
            zip_source_free(source);
            fail();
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0)
            fail();
    };
    // Buffer sources are read when zip_close runs, and freep 0 leaves the bytes unowned, which
    // works because both arrays are namespace-level constants.
    const auto buffer = [&](const QByteArray &bytes) {
        return zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    };
    add("[Content_Types].xml", buffer(ContentTypes));
    add("_rels/.rels", buffer(PackageRelations));
    add("word/document.xml",
        zip_source_file(archive, QFile::encodeName(documentFile).constData(), 0, 0));
    // The parts, including document.xml, are read and compressed during close, so errors in
    // reading or writing can surface here.
    if (zip_close(archive) < 0)
        fail();
}

} // namespace ExportDocument
