/** The provider's name in account lists. */
export function providerLabel(provider: string): string {
  switch (provider) {
    case "gmail":
    case "google":
      return "Google";
    case "microsoft":
      return "Microsoft";
    case "fastmail":
      return "Fastmail";
    case "proton":
      return "Proton";
    case "imap":
      return "IMAP";
    case "jmap":
      return "JMAP";
    default:
      return provider;
  }
}

const DIALOG_PROVIDER_LABELS: Readonly<Record<string, string>> = {
  fastmail: "Fastmail (JMAP)",
  google: "Google",
  microsoft: "Microsoft 365 / Outlook",
  imap: "IMAP",
  proton: "ProtonMail",
  jmap: "JMAP",
};

/** The longer provider name under the account settings dialog's title. */
export const accountDialogProviderLabel = (provider: string): string =>
  DIALOG_PROVIDER_LABELS[provider] ?? provider;

export type ProviderGlyphKind =
  "google" | "microsoft" | "fastmail" | "jmap" | "proton" | "icloud" | "tuta" | "generic";

const OWN_GLYPHS = new Set(["microsoft", "fastmail", "jmap", "proton", "icloud", "tuta"]);

export function providerGlyphKind(provider: string): ProviderGlyphKind {
  if (provider === "gmail" || provider === "google") return "google";
  return OWN_GLYPHS.has(provider) ? (provider as ProviderGlyphKind) : "generic";
}
