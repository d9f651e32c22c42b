import { useTheme } from "@corvanta/ui/theme";

import { isIcloudAddress, type ImapProviderPreset } from "../shared/imapProviderPresets";

const ICLOUD_HINT =
  "This looks like an iCloud address. Connecting here gives you Mail only. To also sync iCloud Calendar & Contacts, " +
  "go back and choose the “iCloud Mail” option instead.";

/** Advice under the e-mail field: the provider's app-password rule, or the iCloud form. */
export function ImapEmailHint({ email, preset }: { email: string; preset: ImapProviderPreset | null }) {
  const theme = useTheme();
  const text = {
    margin: 0,
    color: theme.colors.text2,
    fontSize: theme.typography.sizes.msgMeta,
    lineHeight: 1.45,
  };
  if (preset?.appPassword) {
    return (
      <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[4] }}>
        <p style={text}>{preset.appPassword.note}</p>
        <a
          href={preset.appPassword.url}
          target="_blank"
          rel="noopener noreferrer"
          style={{
            color: theme.colors.accent,
            fontSize: theme.typography.sizes.msgMeta,
            fontWeight: theme.typography.weights.semibold,
          }}
        >
          {`Open ${preset.label} app-password page ›`}
        </a>
      </div>
    );
  }
  return isIcloudAddress(email) ? <p style={text}>{ICLOUD_HINT}</p> : null;
}
