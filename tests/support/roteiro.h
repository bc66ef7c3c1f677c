#pragma once
// The answers of one kind of screen, played from a script: each opening
// takes the next answer; an opening nobody scripted fails the test (and
// answers `seNada`), and so does an answer left over when the script is
// checked, at the latest when it goes. Every dialog fake of the tests is
// built from these, so no screen ever answers in silence.
//
//   Roteiro<std::optional<QString>> formas{"Formas de Pagamento"};
//   formas << "DINHEIRO" << std::nullopt;   // then ESC

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <initializer_list>
#include <utility>

namespace balcora::testsupport {

template <class T>
class Roteiro {
public:
    explicit Roteiro(QString tela) : tela_(std::move(tela)) {}
    Roteiro(const Roteiro&) = delete;
    Roteiro& operator=(const Roteiro&) = delete;
    ~Roteiro() { verifica(); }

    // The script from here on: the answers not yet taken fail the test first.
    Roteiro& operator=(std::initializer_list<T> respostas) {
        verifica();
        for (const T& r : respostas) fila_.push_back(r);
        return *this;
    }
    Roteiro& operator<<(T resposta) {
        fila_.push_back(std::move(resposta));
        return *this;
    }
    // The next scripted answer.
    T proxima(T seNada = T{}) {
        ++aberturas_;
        if (fila_.empty()) {
            ADD_FAILURE() << "unexpected screen: " << tela_.toStdString();
            return seNada;
        }
        T r = std::move(fila_.front());
        fila_.pop_front();
        return r;
    }
    // Fails the test for every answer not taken, and forgets them.
    void verifica() {
        if (!fila_.empty())
            ADD_FAILURE() << fila_.size() << " answer(s) left over for " << tela_.toStdString();
        fila_.clear();
    }
    bool vazio() const { return fila_.empty(); }
    int aberturas() const { return aberturas_; }  // how often the screen opened

private:
    QString tela_;
    std::deque<T> fila_;
    int aberturas_ = 0;
};

}  // namespace balcora::testsupport
