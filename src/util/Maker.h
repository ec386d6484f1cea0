#pragma once

namespace util
{

// The maker's addresses, kept in one place for every text and web query that names them.
inline constexpr char kMakerWebAddress[] = "https://www.vexo.example/";
inline constexpr char kSupportEmail[] = "support@vexo.example";

} // namespace util
