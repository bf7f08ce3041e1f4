#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

// Reproducible random input for the bounded fuzz suites. Every round draws from a generator of its
// own, seeded with the base seed plus the round number; when a round fails, its seed is printed,
// and MATRIX_FUZZ_SEED=<seed> replays that round first. MATRIX_FUZZ_ROUNDS changes how many
// rounds every loop runs (for a longer local hunt or a quick look); MATRIX_FUZZ_ROUNDS_PERCENT
// runs that share of each loop's usual rounds, at least one (the sanitizer pass runs fewer).
class FuzzInput
{
public:
    explicit FuzzInput(quint32 seed) : roundSeed(seed), generator(seed) {}
    // Names the round's seed when the test has failed by the time the round is left.
    ~FuzzInput();
    FuzzInput(const FuzzInput &) = delete;
    FuzzInput &operator=(const FuzzInput &) = delete;

    static quint32 baseSeed();
    static int rounds(int defaultCount);

    quint32 seed() const { return roundSeed; }
    // A number from low to high, both included.
    int number(int low, int high);
    bool chance(int percent) { return number(1, 100) <= percent; }
    template <typename T>
    const T &pick(const QList<T> &choices) { return choices.at(number(0, choices.size() - 1)); }

    QByteArray bytes(int size);
    // A size from 0 to max: one of the favoured sizes about half the time, rarely 0.
    int size(int max, const QList<int> &favoured);
    // Text of any UTF-16 code units: controls, NUL, CJK, lone surrogates.
    QString text(int size);
    // One to four edits: bit flips, bytes set, inserted, removed or repeated, a cut, or one of the
    // tokens spliced in (the tokens that mean something to the format at hand).
    QByteArray mutated(QByteArray data, const QList<QByteArray> &tokens);

    // Inputs every byte decoder meets sooner or later: empty, NUL bytes, invalid UTF-8, a very long
    // line, a huge block.
    static QList<QPair<QByteArray, QByteArray>> nastyBytes();

private:
    quint32 roundSeed;
    QRandomGenerator generator;
};
