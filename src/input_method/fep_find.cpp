#include "input_method/fep_find.h"

#include <array>
#include <cstring>

#include "input_method/fep_state.h"
#include "machine/dos_device.h"
#include "machine/dos_msknj.h"

namespace {

struct FEPDEV {
    std::uint8_t ftype;
    std::uint8_t inum;
    const char* dname;
};

struct FEPINT {
    std::uint8_t ftype;
    std::uint8_t inum;
    std::uint8_t offset;
    std::uint8_t relative;
    const char* idstr;
};

constexpr FEPDEV fepudev[] = {
    {1, 0, "FP$PC98A"},   {2, 0, "FP$PC98B"}, {2, 0, "FP$DUMMY"},    {2, 0, "FP$PC98"},
    {3, 0, "FP$PC98C"},   {5, 0, "FP$VJE"},   {6, 0x6F, "FP$ATOK6"}, {8, 0, "FP$MTTK"},
    {10, 0, "FP$KTN"},    {12, 0, "FP$EGB2"}, {13, 0, "FP$EGB3"},    {14, 0, "FP$WXP"},
    {15, 0x70, "FP$WX2"}, {16, 0, "FP$MGR2"}, {17, 0, "FP$JJ"},      {18, 0, "FP$NEC"},
    {19, 0, "FP$DFJ"},    {22, 0, "FP$OMAC"}, {23, 0, "FP$AJIP1"},   {24, 0xF1, "FP$JOKER"},
    {25, 0, "FP$KAZE"},   {26, 0, "FP$OAK"},  {0, 0, nullptr},
};

// Strictly in this order: a longer signature stands before the shorter one it begins with.
constexpr FEPINT fepint[] = {
    {8, 0x70, 0x12, 0, "MTTK86"},    {9, 0x70, 0x12, 0, "MTTK"},
    {12, 0x70, 0x28, 0, "ERGOA"},    {13, 0x70, 0x28, 0, "ERGO"},
    {14, 0x70, 0x22, 0, "WX      "}, {15, 0x70, 0x22, 0, "WX2     "},
    {19, 0x6F, 0x02, 0, "DFJ"},      {17, 0x70, 0x0A, 0, "JJ1_V"},
    {6, 0x6F, 0x03, 1, "ATOK5020"},  {6, 0x6F, 0x1D, 0, "ATOK5020"},
    {10, 0x4B, 0x0B, 0, "KTN"},      {20, 0x6F, 0x03, 1, "ATOKI"},
    {22, 0x09, 0x12, 0, "Taikei"},   {24, 0xF1, 0x12, 0, "JOKER3"},
    {26, 0xED, 0x12, 0, "OAK000"},   {28, 0x16, 0x02, 1, "K,YUGEV"},
    {30, 0x6C, 0x22, 0, "WX      "}, {31, 0x6F, 0x12, 0, "MTTK"},
    {33, 0x65, 0x0D, 1, "ATOK6020"}, {34, 0x60, 0x0A, 0, "ATOK6I%%"},
    {34, 0x60, 0x45, 1, "7TO6"},     {0, 0, 0, 0, nullptr},
};

constexpr FEPDEV fepdev[] = {
    {5, 0, "AS$VJE"},    {6, 0x6F, "ATOKF%%%"}, {16, 0, "#MGR#REX"}, {23, 0, "AJ1V01PC"},
    {18, 0, "$AID#NEC"}, {18, 0, "$AIC#NEC"},   {18, 0, "$ATC#NEC"}, {29, 0, "$NIHONGO"},
    {32, 0, "(ERGOSFT"}, {36, 0, "IAEAT7%%"},   {37, 0, "$IBMAIAS"}, {0, 0, nullptr},
};

constexpr int kFixidpLeast = 16;

char dbuf[15];
int sp;
int ret;

int open_dev(const char* dname) {
    // Device names have at most 8 characters; a longer one is cut, never overflows dbuf.
    std::strcpy(dbuf, "@:");
    std::strncat(dbuf, dname, sizeof dbuf - 3);
    return _open(dbuf, kDosReadOnly);
}

int check_dev(const char* dname) {
    int handle = open_dev(dname);
    if (handle < 0) return 0;
    int info = ioctl(handle, 0);
    _close(handle);
    return info != -1 && (info & kDeviceIsCharacter) ? 1 : 0;
}

int nfequal(const char* np, FarAddress fp) {
    for (std::uint16_t k = 0; np[k] != '\0'; ++k)
        if (peekb(fp + k) != static_cast<std::uint8_t>(np[k])) return 0;
    return 1;
}

int check_vec(int inum, unsigned offset, unsigned relative, const char* idstr) {
    FarAddress address = getvect(inum);
    if (relative == 0) address.offset = 0;  // the start of the handler's segment
    return nfequal(idstr, address + static_cast<std::uint16_t>(offset));
}

int check_atok7(int inum) {
    FarAddress handler = getvect(inum);
    if (!nfequal("ATOK7", handler + 0x30)) return 0;
    fep_state().atok7_entry = handler + 0x20;
    return 1;
}

int msknj_find(const char* dname) {
    if (!check_dev(dname)) return 0;
    int handle = open_dev(dname);
    if (handle < 0) return 0;
    std::uint8_t entry[4];
    int got = ioctl(handle, 2, entry, sizeof entry);
    _close(handle);
    if (got != static_cast<int>(sizeof entry)) return 0;
    std::memcpy(&fep_state().msknj_entry, entry, sizeof entry);

    Funcparm call{};
    call.wFunc = kMsknjGetName;
    call.lpKkname = Kkbuf;
    dos_store(Funcbuf, call);
    if (msknj_kkfunc(Funcbuf) < 0) return 0;

    Kkname name = dos_load<Kkname>(Kkbuf);
    if (name.wLevel < 1) return 0;
    // ATOK's own MS-KANJI layer: the ATOK tests that follow tell its kind better.
    if (std::memcmp(name.rgchName, "MSKNATOK", 8) == 0) return 0;
    return 1;
}

int fixer_record() {
    int info = ioctl(0, 0);
    if (info == -1 || !(info & kDeviceIsCharacter)) return 0;
    FIXIDP record{};
    if (ioctl(0, 2, &record, sizeof record) < kFixidpLeast) return 0;
    if (std::memcmp(record.name, "FIXER   ", 8) != 0) return 0;
    if (record.v3vec != -1) {
        fep_state().call_vector = record.v3vec;
        return 11;
    }
    if (!check_dev("FPLD$10") && !check_dev("$BNK#DRV") && record.v3func != FarAddress{}) {
        fep_state().fixer_entry = record.v3func;
        return 11;
    }
    if (record.version < 0x400) return 2;
    return 0;
}

int find_device(const FEPDEV* table) {
    for (const FEPDEV* row = table; row->ftype != 0; ++row) {
        if (check_dev(row->dname)) {
            fep_state().call_vector = row->inum;
            return row->ftype;
        }
    }
    return 0;
}

int find_signature() {
    for (const FEPINT* row = fepint; row->ftype != 0; ++row) {
        if (check_vec(row->inum, row->offset, row->relative, row->idstr)) {
            fep_state().call_vector = row->inum;
            return row->ftype;
        }
    }
    return 0;
}

// Whether each interrupt's handler lies in the console device driver's segment.
template <std::size_t N>
bool in_console_driver(const std::array<int, N>& vectors) {
    for (int v : vectors)
        if (!check_vec(v, 0x0A, 0, "CON     ")) return false;
    return true;
}

int find_under_loader() {
    if (check_dev("AS$VJE")) return 5;
    if (check_vec(0x70, 0x12, 0, "MTTK")) return 8;
    if (check_dev("$AID#NEC")) return 18;
    return 0;
}

}  // namespace

int msknj_kkfunc(FarAddress bufp) {
    // SP is set back whether the interface removes its argument or leaves it.
    sp = dos_stack_pointer();
    dos_push(bufp.segment);
    dos_push(bufp.offset);
    REGS regs{};
    SREGS sregs{};
    far_call(fep_state().msknj_entry, &regs, &regs, &sregs);
    ret = static_cast<std::int16_t>(regs.x.ax);
    dos_set_stack_pointer(static_cast<std::uint16_t>(sp));
    return ret;
}

int fep_find() {
    if (int kind = find_device(fepudev)) return kind;
    if (check_dev("FPLD$10")) {
        if (int kind = find_under_loader()) return kind;
    }
    if (msknj_find("MS$KANJI")) return 4;
    if (msknj_find("$KANJI")) return 21;
    if (int kind = find_signature()) return kind;
    if (int kind = find_device(fepdev)) return kind;
    if (check_atok7(0x6F)) return 7;
    if (check_atok7(0x60) && check_dev("ATOK7I%%")) return 35;
    if (int kind = fixer_record()) return kind;
    if (in_console_driver(std::array{0x48, 0x49, 0x4A})) return 10;
    if (in_console_driver(std::array{0xC0, 0xC3})) return 27;
    return 0;
}
