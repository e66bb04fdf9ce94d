// The module as a file: what it needs from the system and what it shows to whoever loads it. expat
// lives inside it, so that it needs no libexpat at run time and never binds to a host's own expat
// (hosts and the libraries they load, fontconfig among them, bring theirs).
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
/** The parts of a 64-bit ELF file that say what it needs and which symbols it has. */
class ElfFile
{
public:
    explicit ElfFile (const char* path)
    {
        std::ifstream stream (path, std::ios::binary | std::ios::ate);
        bytes.resize (static_cast<size_t> (std::max<std::streamoff> (0, stream.tellg())));
        stream.seekg (0);
        stream.read (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    }

    bool isElf64() const
    {
        return bytes.size() >= sizeof (Elf64_Ehdr) && std::memcmp (bytes.data(), ELFMAG, SELFMAG) == 0
            && bytes[EI_CLASS] == ELFCLASS64;
    }

    /** The libraries the dynamic section names as needed. */
    std::vector<std::string> neededLibraries() const
    {
        std::vector<std::string> names;

        for (const auto& section : sections (SHT_DYNAMIC))
            for (const auto* entry = at<Elf64_Dyn> (section.sh_offset);
                 entry < at<Elf64_Dyn> (section.sh_offset + section.sh_size) && entry->d_tag != DT_NULL; ++entry)
                if (entry->d_tag == DT_NEEDED)
                    names.push_back (stringAt (section.sh_link, entry->d_un.d_val));

        return names;
    }

    struct Symbol
    {
        std::string name;
        bool defined = false, global = false;
    };

    /** The symbols of the table of type `tableType` (SHT_DYNSYM: what the loader sees; SHT_SYMTAB: every one). */
    std::vector<Symbol> symbols (unsigned tableType) const
    {
        std::vector<Symbol> result;

        for (const auto& section : sections (tableType))
            for (const auto* symbol = at<Elf64_Sym> (section.sh_offset); symbol < at<Elf64_Sym> (section.sh_offset + section.sh_size); ++symbol)
                result.push_back ({ stringAt (section.sh_link, symbol->st_name), symbol->st_shndx != SHN_UNDEF,
                                    ELF64_ST_BIND (symbol->st_info) != STB_LOCAL });

        return result;
    }

private:
    template <typename T>
    const T* at (size_t offset) const
    {
        return reinterpret_cast<const T*> (bytes.data() + offset);
    }

    std::vector<Elf64_Shdr> sections (unsigned type) const
    {
        const auto& header = *at<Elf64_Ehdr> (0);
        std::vector<Elf64_Shdr> found;

        for (unsigned i = 0; i < header.e_shnum; ++i)
        {
            Elf64_Shdr section;
            std::memcpy (&section, bytes.data() + header.e_shoff + i * sizeof (Elf64_Shdr), sizeof (section));

            if (section.sh_type == type)
                found.push_back (section);
        }

        return found;
    }

    std::string stringAt (unsigned sectionIndex, size_t offset) const
    {
        Elf64_Shdr strings;
        const auto& header = *at<Elf64_Ehdr> (0);
        std::memcpy (&strings, bytes.data() + header.e_shoff + sectionIndex * sizeof (Elf64_Shdr), sizeof (strings));
        return std::string (at<char> (strings.sh_offset + offset));
    }

    std::vector<char> bytes;
};

/** expat's functions: its interface (XML_*) and its internal entry points (Xml*). */
bool isExpatName (const std::string& name)
{
    return name.rfind ("XML_", 0) == 0 || name.rfind ("Xml", 0) == 0;
}
} // namespace

TEST (ModuleLink, HoldsExpatInsideAndNeitherExportsNorNeedsIt)
{
    const ElfFile module (VORN2_MODULE_PATH);
    ASSERT_TRUE (module.isElf64()) << VORN2_MODULE_PATH;

    const auto needed = module.neededLibraries();
    ASSERT_FALSE (needed.empty()) << "no dynamic section read";

    for (const auto& library : needed)
        EXPECT_EQ (library.find ("expat"), std::string::npos) << "the module needs " << library;

    // Neither offered to the host nor looked for in it.
    for (const auto& symbol : module.symbols (SHT_DYNSYM))
        EXPECT_FALSE (isExpatName (symbol.name)) << symbol.name << (symbol.defined ? " is exported" : " is imported");

    // The full table (kept unless the module is stripped) shows the parser linked in, local.
    const auto all = module.symbols (SHT_SYMTAB);

    if (all.empty())
        GTEST_SKIP() << "the module is stripped: where expat lives cannot be shown";

    bool parserInside = false;

    for (const auto& symbol : all)
        if (symbol.name == "XML_ParserCreate")
            parserInside = symbol.defined && ! symbol.global;

    EXPECT_TRUE (parserInside) << "XML_ParserCreate is not a local symbol of the module";
}
