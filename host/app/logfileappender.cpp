/*
 * An appender that hands each formatted event to the LogFile it owns. close releases the file, and
 * events that arrive afterwards are dropped.
 */
#include "logfileappender.h"

LogFileAppender::LogFileAppender(std::unique_ptr<LogFile> file) : file(std::move(file)) {}

LogFileAppender::~LogFileAppender() {
    destructorImpl();
}

void LogFileAppender::close() {
    file.reset();
    closed = true;
}

void LogFileAppender::append(const log4cplus::spi::InternalLoggingEvent& event) {
    // The file is null after close.
    if (file) file->write(formatEvent(event));
}
