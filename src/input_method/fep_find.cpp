#include "input_method/fep_find.h"

#include <array>
#include <cstring>

#include "input_method/fep_state.h"
#include "machine/dos_device.h"
#include "machine/dos_msknj.h"

namespace {

// A kind found by the name of the character device its driver installs.
struct FEPDEV {
    FepKind kind;         // ftype
    std::uint8_t vector;  // inum: recorded as the call vector, 0 where the kind needs none
    const char* device;   // dname
};

// A kind found by bytes inside its interrupt handler.
struct FEPINT {
    FepKind kind;             // ftype
    std::uint8_t vector;      // inum: the interrupt whose handler is examined, then called
    std::uint8_t offset;      // where the bytes lie, from the handler's segment or from its entry
    std::uint8_t from_entry;  // relative: 1 when `offset` counts from the handler's entry
    const char* signature;    // idstr
};

using enum FepKind;

// fepudev: tested first.
constexpr FEPDEV kFirstDevices[] = {
    {pc98a, 0, "FP$PC98A"},    {pc98b, 0, "FP$PC98B"},    {pc98b, 0, "FP$DUMMY"},
    {pc98b, 0, "FP$PC98"},     {pc98c, 0, "FP$PC98C"},    {vje, 0, "FP$VJE"},
    {atok6, 0x6F, "FP$ATOK6"}, {mttk86, 0, "FP$MTTK"},    {ktn, 0, "FP$KTN"},
    {egb2, 0, "FP$EGB2"},      {egb3, 0, "FP$EGB3"},      {wxp, 0, "FP$WXP"},
    {wx2, 0x70, "FP$WX2"},     {mgr2, 0, "FP$MGR2"},      {jj, 0, "FP$JJ"},
    {nec, 0, "FP$NEC"},        {dfj, 0, "FP$DFJ"},        {omac, 0, "FP$OMAC"},
    {ajip1, 0, "FP$AJIP1"},    {joker, 0xF1, "FP$JOKER"}, {kaze, 0, "FP$KAZE"},
    {oak, 0, "FP$OAK"},        {none, 0, nullptr},
};

// fepint. Strictly in this order: a longer signature stands before the shorter one it begins
// with.
constexpr FEPINT kSignatures[] = {
    {mttk86, 0x70, 0x12, 0, "MTTK86"},     {mttk, 0x70, 0x12, 0, "MTTK"},
    {egb2, 0x70, 0x28, 0, "ERGOA"},        {egb3, 0x70, 0x28, 0, "ERGO"},
    {wxp, 0x70, 0x22, 0, "WX      "},      {wx2, 0x70, 0x22, 0, "WX2     "},
    {dfj, 0x6F, 0x02, 0, "DFJ"},           {jj, 0x70, 0x0A, 0, "JJ1_V"},
    {atok6, 0x6F, 0x03, 1, "ATOK5020"},    {atok6, 0x6F, 0x1D, 0, "ATOK5020"},
    {ktn, 0x4B, 0x0B, 0, "KTN"},           {atoki, 0x6F, 0x03, 1, "ATOKI"},
    {omac, 0x09, 0x12, 0, "Taikei"},       {joker, 0xF1, 0x12, 0, "JOKER3"},
    {oak, 0xED, 0x12, 0, "OAK000"},        {yugev, 0x16, 0x02, 1, "K,YUGEV"},
    {wx_at_6c, 0x6C, 0x22, 0, "WX      "}, {mttk_at_6f, 0x6F, 0x12, 0, "MTTK"},
    {atok6020, 0x65, 0x0D, 1, "ATOK6020"}, {atok6i, 0x60, 0x0A, 0, "ATOK6I%%"},
    {atok6i, 0x60, 0x45, 1, "7TO6"},       {none, 0, 0, 0, nullptr},
};

// fepdev: tested after the signatures.
constexpr FEPDEV kLaterDevices[] = {
    {vje, 0, "AS$VJE"},      {atok6, 0x6F, "ATOKF%%%"}, {mgr2, 0, "#MGR#REX"},
    {ajip1, 0, "AJ1V01PC"},  {nec, 0, "$AID#NEC"},      {nec, 0, "$AIC#NEC"},
    {nec, 0, "$ATC#NEC"},    {nihongo, 0, "$NIHONGO"},  {ergosft, 0, "(ERGOSFT"},
    {iaeat7, 0, "IAEAT7%%"}, {ibm_aias, 0, "$IBMAIAS"}, {none, 0, nullptr},
};

// A shorter FIXER record is not one.
constexpr int kFixerRecordLeast = 16;

char device_path[15];    // dbuf
int kept_stack_pointer;  // sp
int msknj_result;        // ret

int open_dev(const char* dname) {
    // Device names have at most 8 characters; a longer one is cut, never overflows the path.
    std::strcpy(device_path, "@:");
    std::strncat(device_path, dname, sizeof device_path - 3);
    return _open(device_path, kDosReadOnly);
}

int check_dev(const char* dname) {
    int handle = open_dev(dname);
    if (handle < 0) return 0;
    int info = ioctl(handle, 0);
    _close(handle);
    return info != -1 && (info & kDeviceIsCharacter) ? 1 : 0;
}

int nfequal(const char* expected, FarAddress at) {
    for (std::uint16_t k = 0; expected[k] != '\0'; ++k)
        if (peekb(at + k) != static_cast<std::uint8_t>(expected[k])) return 0;
    return 1;
}

int check_vec(int inum, unsigned offset, unsigned from_entry, const char* signature) {
    FarAddress address = getvect(inum);
    if (from_entry == 0) address.offset = 0;  // the start of the handler's segment
    return nfequal(signature, address + static_cast<std::uint16_t>(offset));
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
    call.lpKkname = kMsknjNameRecord;
    dos_store(kMsknjCallRecord, call);
    if (msknj_kkfunc(kMsknjCallRecord) < 0) return 0;

    Kkname name = dos_load<Kkname>(kMsknjNameRecord);
    if (name.wLevel < 1) return 0;
    // ATOK's own MS-KANJI layer: the ATOK tests that follow tell its kind better.
    if (std::memcmp(name.rgchName, "MSKNATOK", 8) == 0) return 0;
    return 1;
}

FepKind fixer_record() {
    int info = ioctl(0, 0);
    if (info == -1 || !(info & kDeviceIsCharacter)) return none;
    FIXIDP record{};
    if (ioctl(0, 2, &record, sizeof record) < kFixerRecordLeast) return none;
    if (std::memcmp(record.name, "FIXER   ", 8) != 0) return none;
    if (record.v3_vector != -1) {
        fep_state().call_vector = record.v3_vector;
        return fixer;
    }
    if (!check_dev("FPLD$10") && !check_dev("$BNK#DRV") && record.v3_entry != FarAddress{}) {
        fep_state().fixer_entry = record.v3_entry;
        return fixer;
    }
    if (record.version < 0x400) return pc98b;
    return none;
}

FepKind find_device(const FEPDEV* table) {
    for (const FEPDEV* row = table; row->kind != none; ++row) {
        if (check_dev(row->device)) {
            fep_state().call_vector = row->vector;
            return row->kind;
        }
    }
    return none;
}

FepKind find_signature() {
    for (const FEPINT* row = kSignatures; row->kind != none; ++row) {
        if (check_vec(row->vector, row->offset, row->from_entry, row->signature)) {
            fep_state().call_vector = row->vector;
            return row->kind;
        }
    }
    return none;
}

// Whether each interrupt's handler lies in the console device driver's segment.
template <std::size_t N>
bool in_console_driver(const std::array<int, N>& vectors) {
    for (int v : vectors)
        if (!check_vec(v, 0x0A, 0, "CON     ")) return false;
    return true;
}

FepKind find_under_loader() {
    if (check_dev("AS$VJE")) return vje;
    if (check_vec(0x70, 0x12, 0, "MTTK")) return mttk86;
    if (check_dev("$AID#NEC")) return nec;
    return none;
}

}  // namespace

int msknj_kkfunc(FarAddress bufp) {
    // SP is set back whether the interface removes its argument or leaves it.
    kept_stack_pointer = dos_stack_pointer();
    dos_push(bufp.segment);
    dos_push(bufp.offset);
    REGS regs{};
    SREGS sregs{};
    far_call(fep_state().msknj_entry, &regs, &regs, &sregs);
    msknj_result = static_cast<std::int16_t>(regs.x.ax);
    dos_set_stack_pointer(static_cast<std::uint16_t>(kept_stack_pointer));
    return msknj_result;
}

FepKind fep_find() {
    if (FepKind kind = find_device(kFirstDevices); kind != none) return kind;
    if (check_dev("FPLD$10")) {
        if (FepKind kind = find_under_loader(); kind != none) return kind;
    }
    if (msknj_find("MS$KANJI")) return ms_kanji;
    if (msknj_find("$KANJI")) return kanji;
    if (FepKind kind = find_signature(); kind != none) return kind;
    if (FepKind kind = find_device(kLaterDevices); kind != none) return kind;
    if (check_atok7(0x6F)) return atok7;
    if (check_atok7(0x60) && check_dev("ATOK7I%%")) return atok7i;
    if (FepKind kind = fixer_record(); kind != none) return kind;
    if (in_console_driver(std::array{0x48, 0x49, 0x4A})) return ktn;
    if (in_console_driver(std::array{0xC0, 0xC3})) return console_c0;
    return none;
}
