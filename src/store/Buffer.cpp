/*
 * Copies texts into a chain of blocks, filling the current one and moving on when a text does not
 * fit. The narrow and wide keepers share the templates below and differ in what they return for an
 * empty text. Blocks never move or grow, which keeps the returned pointers steady.
 */
#include "store/Buffer.h"

#include <cstring>

namespace {
const char emptyText[1] = {0};

template <class Block, class Ch> Block* newBlock(int size)
{
    auto* b = new Block;
    b->data = new Ch[size_t(size)];
    b->size = size;
    return b;
}

template <class Block> void freeChain(Block* b)
{
    while (b) {
        Block* next = b->next;
        delete[] b->data;
        delete b;
        b = next;
    }
}

// Finds room for len characters plus the terminator and returns where they go.
template <class Block, class Ch> Ch* place(Block*& current, int& used, int len)
{
    // The test leaves one character spare: 510 characters fit an empty block of 512, 511 do not.
    // After a reset, later blocks are tried before a new one is made.
    while (used + len + 1 >= current->size) {
        if (current->next) {
            current = current->next;
        } else {
            // Sized from the text, so the next pass of the loop is sure to end.
            Block* b = newBlock<Block, Ch>(len + 1026);
            current->next = b;
            current = b;
        }
        used = 0;
    }
    Ch* at = current->data + used;
    used += len + 1;
    return at;
}
} // namespace

// first is declared before current, so it is already set when current copies it.
tavixBuffer::tavixBuffer() : first(newBlock<TavBlock, char>(512)), current(first) {}
tavixBuffer::~tavixBuffer() { freeChain(first); }

const char* tavixBuffer::add(const char* text)
{
    if (!text || !*text) return emptyText;
    const int len = int(std::strlen(text));
    char* at = place<TavBlock, char>(current, used, len);
    std::memcpy(at, text, size_t(len) + 1);
    return at;
}

const char* tavixBuffer::add(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return add(utf8.constData());
}

void tavixBuffer::reset()
{
    // The blocks are kept and written over by the next texts.
    current = first;
    used = 0;
}

tavixWBuffer::tavixWBuffer() : first(newBlock<TavWBlock, char16_t>(512)), current(first) {}
tavixWBuffer::~tavixWBuffer() { freeChain(first); }

const char16_t* tavixWBuffer::add(const char16_t* text)
{
    if (!text || !*text) return nullptr;
    int len = 0;
    while (text[len]) ++len;
    char16_t* at = place<TavWBlock, char16_t>(current, used, len);
    // len counts characters, memcpy bytes.
    std::memcpy(at, text, (size_t(len) + 1) * sizeof(char16_t));
    return at;
}

const char16_t* tavixWBuffer::add(const QString& text)
{
    if (text.isEmpty()) return nullptr;
    return add(reinterpret_cast<const char16_t*>(text.utf16()));
}

void tavixWBuffer::reset()
{
    current = first;
    used = 0;
}
