import { useTheme } from "@corvanta/ui/theme";

import { useAuthStore } from "../../stores/authStore";

const PRIVACY_POLICY_URL = "https://corvanta.app/privacy";

const linkStyle = (color: string, fontSize: number) =>
  ({
    border: "none",
    background: "transparent",
    padding: 0,
    cursor: "pointer",
    color,
    fontSize,
    fontWeight: 600,
  }) as const;

/** Who is signed in to Corvanta (or the way to sign in), and the privacy policy. */
export function SignInFooter({ showAccountLine, compact }: { showAccountLine: boolean; compact: boolean }) {
  const theme = useTheme();
  const user = useAuthStore((state) => state.user);
  const signedIn = useAuthStore((state) => state.status === "signed-in");
  const size = theme.typography.sizes.msgMeta;
  const link = linkStyle(theme.colors.accent, size);
  return (
    <div style={{ display: "flex", flexDirection: "column", alignItems: "center", gap: theme.spacing[8] }}>
      {showAccountLine ? (
        <span style={{ color: theme.colors.text3, fontSize: size }}>
          {signedIn && user ? (
            <>
              {`Signed in as ${user.email}  ·  `}
              <button type="button" style={link} onClick={() => void useAuthStore.getState().signOut()}>
                Sign out
              </button>
            </>
          ) : (
            <>
              Using Corvanta on another device?{" "}
              <button type="button" style={link} onClick={() => useAuthStore.getState().openAuthDialog()}>
                Sign in
              </button>
            </>
          )}
        </span>
      ) : null}
      {compact ? null : (
        <a
          href={PRIVACY_POLICY_URL}
          target="_blank"
          rel="noopener noreferrer"
          style={{ color: theme.colors.text3, fontSize: size }}
        >
          Privacy Policy
        </a>
      )}
    </div>
  );
}
