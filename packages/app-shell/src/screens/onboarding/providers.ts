export type OnboardingProviderId =
  "google" | "microsoft" | "fastmail" | "proton" | "tuta" | "icloud" | "jmap" | "imap";

export type PickerProviderId =
  "gmail" | "microsoft" | "icloud" | "proton" | "fastmail" | "tuta" | "imap" | "jmap";

export const MAIL_PROVIDER_ORDER: readonly PickerProviderId[] = [
  "gmail",
  "microsoft",
  "icloud",
  "proton",
  "fastmail",
  "tuta",
  "imap",
  "jmap",
];

const LABELS: Readonly<Record<PickerProviderId, string>> = {
  gmail: "Google",
  microsoft: "Microsoft / Outlook",
  icloud: "iCloud Mail",
  proton: "ProtonMail",
  tuta: "Tuta",
  fastmail: "Fastmail",
  jmap: "JMAP",
  imap: "IMAP",
};

// Providers a plain browser cannot reach: no sockets, no sign-in window.
const DESKTOP_ONLY: ReadonlySet<PickerProviderId> = new Set(["microsoft", "icloud", "imap"]);

export function mailProviderLabel(id: PickerProviderId, plainBrowser = false): string {
  return plainBrowser && DESKTOP_ONLY.has(id) ? `${LABELS[id]} — desktop or mobile only` : LABELS[id];
}

/** The flow a picker row starts: the Gmail row starts the Google flow. */
export const flowProviderOf = (id: PickerProviderId): OnboardingProviderId =>
  id === "gmail" ? "google" : id;

export type SessionGateDecision = "use-existing-session" | "create-open-guest-session";

export function decideOAuthSessionGate(input: {
  authStatus: string;
  hasSessionToken: boolean;
}): SessionGateDecision {
  return input.authStatus === "signed-in" || input.hasSessionToken
    ? "use-existing-session"
    : "create-open-guest-session";
}

/** The rows the picker lists: supported by this build, in picker order. */
export function pickerRows(supported: readonly OnboardingProviderId[]): PickerProviderId[] {
  return MAIL_PROVIDER_ORDER.filter((id) => supported.includes(flowProviderOf(id)));
}
