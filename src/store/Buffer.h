#pragma once
// String keepers: chained blocks that keep copies of texts alive (for texts handed on as pointers and for
// query parameters). A copy stays valid until reset() or destruction. Texts of any length fit: a text
// longer than a block gets a block of its own (length + 1026 characters).

#include <QString>

struct TavBlock {
    char* data = nullptr;
    int size = 0;
    TavBlock* next = nullptr;
};

struct TavWBlock {
    char16_t* data = nullptr;
    int size = 0;
    TavWBlock* next = nullptr;
};

class tavixBuffer {
public:
    tavixBuffer();
    ~tavixBuffer();
    tavixBuffer(const tavixBuffer&) = delete;
    tavixBuffer& operator=(const tavixBuffer&) = delete;

    // A copy of the text; null or "" give one shared static empty text.
    const char* add(const char* text);
    const char* add(const QString& text); // stored as UTF-8
    void reset();

    int used = 0;
    TavBlock* first = nullptr;
    TavBlock* current = nullptr;
};

class tavixWBuffer {
public:
    tavixWBuffer();
    ~tavixWBuffer();
    tavixWBuffer(const tavixWBuffer&) = delete;
    tavixWBuffer& operator=(const tavixWBuffer&) = delete;

    // A copy of the text (UTF-16); null or "" give null.
    const char16_t* add(const char16_t* text);
    const char16_t* add(const QString& text);
    void reset();

    int used = 0;
    TavWBlock* first = nullptr;
    TavWBlock* current = nullptr;
};
