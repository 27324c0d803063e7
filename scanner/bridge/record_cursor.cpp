/*
 * Out-of-line members of the record interfaces: a record fault keeps its text as the runtime_error
 * message, and is_record_fault classifies a captured exception.
 */
#include "scanner/bridge/record_cursor.h"

record_fault::record_fault(const QString& text, bool hopeless)
    : std::runtime_error(text.toStdString()), hopeless_(hopeless) {}

bool is_record_fault(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        // Rethrowing is the only way to learn the type held by an exception_ptr.
        std::rethrow_exception(error);
    } catch (const record_fault&) {
        return true;
    } catch (...) {
        return false;
    }
}

record_cursor::~record_cursor() = default;

record_source::~record_source() = default;
