// What the import frees on a thread of its own: every object is freed once, none on
// the thread that gave it, and all of them by the time the freer is gone, also when
// it is given more while it frees.
#include "LiberacionAparte.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {
struct Registro
{
    std::atomic<int> liberados{0};
    std::mutex candado;
    std::set<std::thread::id> hilos;
};

// Says on which thread it was freed; a moved-from one says nothing.
class Liberable
{
public:
    explicit Liberable(Registro *registro) : m_registro(registro), m_datos(1000, 7) {}
    Liberable(Liberable &&otro) noexcept : m_registro(std::exchange(otro.m_registro, nullptr)), m_datos(std::move(otro.m_datos)) {}
    ~Liberable()
    {
        if (!m_registro)
            return;
        {
            const std::lock_guard cerrado(m_registro->candado);
            m_registro->hilos.insert(std::this_thread::get_id());
        }
        ++m_registro->liberados;
    }

private:
    Registro *m_registro;
    std::vector<int> m_datos;
};
} // namespace

class PruebaLiberacionAparte : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TodoLiberadoAparte_data()
    {
        QTest::addColumn<int>("cuantos");
        QTest::newRow("ninguno") << 0;
        QTest::newRow("uno") << 1;
        QTest::newRow("muchos, dados mientras libera") << 5000;
    }

    void TodoLiberadoAparte()
    {
        QFETCH(int, cuantos);
        Registro registro;
        {
            LiberacionAparte liberacion;
            for (int i = 0; i < cuantos; ++i)
                liberacion.Libera(Liberable(&registro));
        }
        QCOMPARE(registro.liberados.load(), cuantos);
        QVERIFY(!registro.hilos.count(std::this_thread::get_id()));
        QCOMPARE(int(registro.hilos.size()), cuantos ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(PruebaLiberacionAparte)
#include "PruebaLiberacionAparte.moc"
