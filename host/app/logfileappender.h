#pragma once

#include <log4cplus/appender.h>

#include <memory>

#include "logfile.h"

// Writes each log line, formatted by its layout, straight into the host's log file.
class LogFileAppender : public log4cplus::Appender {
public:
    explicit LogFileAppender(std::unique_ptr<LogFile> file);
    ~LogFileAppender() override;

    void close() override;

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;

private:
    std::unique_ptr<LogFile> file;
};
