import { useEffect, useState } from "react";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { useTheme } from "@corvanta/ui/theme";

import { AuthDialog, HeroLogo, ReportProblemOverlay, type ThemedImage } from "../components";
import { TITLEBAR_SAFE_TOP } from "../lib/windowChrome";
import { ImapCredentialsForm } from "./ImapCredentialsForm";
import { ScreenBackLink } from "../components/FormControls";
import { useGlobalConfigResolved, useGlobalConfigStore } from "../stores/globalConfigStore";
import { loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";

import { createOpenGuestSession, useAuthStore } from "../stores/authStore";
import { GuestNudge } from "./onboarding/GuestNudge";
import { ProviderPicker } from "./onboarding/ProviderPicker";
import {
  decideOAuthSessionGate,
  flowProviderOf,
  pickerRows,
  type OnboardingProviderId,
  type PickerProviderId,
} from "./onboarding/providers";
import { RecommendedBlock } from "./onboarding/RecommendedBlock";
import { SignInFooter } from "./onboarding/SignInFooter";
import { ThemeToggle } from "./onboarding/ThemeToggle";
import { ConfigWait } from "./onboarding/ConfigWait";

async function hasStoredSessionToken(): Promise<boolean> {
  try {
    return Boolean(await loadSessionToken());
  } catch {
    return false;
  }
}

/** Providers whose add-account flow this build has; each provider's flow adds itself here. */
export const BUILT_PROVIDER_FLOWS: readonly OnboardingProviderId[] = ["imap"];

export interface OnboardingProps {
  onAccountAdded: (account: StoredAccount, adapter: EmailAdapter | null) => void;
  logoSymbol?: ThemedImage;
  logoWordmark?: ThemedImage;
  compact?: boolean;
  onCancel?: () => void;
  supportedProviders?: readonly OnboardingProviderId[];
  onSignedIn?: () => void;
}

type Flow = "picker" | "imap";

const FLOW_OF: Partial<Record<OnboardingProviderId, Flow>> = { imap: "imap" };

/** The first screen of a device without accounts: the welcome, the account invitation and the provider picker. */
export function Onboarding(props: OnboardingProps) {
  const { onAccountAdded, logoSymbol, logoWordmark, compact = false, onCancel } = props;
  const supported = (props.supportedProviders ?? BUILT_PROVIDER_FLOWS).filter((id) => FLOW_OF[id]);
  const theme = useTheme();
  const authStatus = useAuthStore((state) => state.status);
  const sessionOrphaned = useAuthStore((state) => state.sessionOrphaned);
  const [flow, setFlow] = useState<Flow>("picker");
  const [hostError, setHostError] = useState<string | null>(null);
  const [hostBusy, setHostBusy] = useState(false);
  const [waitingProvider, setWaitingProvider] = useState<OnboardingProviderId | null>(null);
  const [reportOpen, setReportOpen] = useState(false);
  // Sign-up waits for the public configuration, which the screen asks for once.
  const [signUpWanted, setSignUpWanted] = useState(false);
  const configResolved = useGlobalConfigResolved();
  useEffect(() => void useGlobalConfigStore.getState().fetch(), []);

  const startFlow = (provider: OnboardingProviderId) => setFlow(FLOW_OF[provider] ?? "picker");

  const pick = async (id: PickerProviderId) => {
    const provider = flowProviderOf(id);
    setHostError(null);
    const decision = decideOAuthSessionGate({ authStatus, hasSessionToken: await hasStoredSessionToken() });
    if (decision === "use-existing-session") {
      startFlow(provider);
      return;
    }
    setWaitingProvider(provider);
  };

  const connectAnyway = async () => {
    const provider = waitingProvider;
    setWaitingProvider(null);
    if (!provider) return;
    setHostBusy(true);
    const guest = await createOpenGuestSession();
    setHostBusy(false);
    // An IMAP account lives on this device and needs no backend session.
    if (!guest.ok && provider !== "imap") {
      setHostError(guest.error);
      return;
    }
    startFlow(provider);
  };

  if (flow === "imap") {
    return (
      <ImapCredentialsForm
        onSuccess={(account, adapter) => onAccountAdded(account, adapter)}
        onCancel={() => setFlow("picker")}
      />
    );
  }

  const signedIn = authStatus === "signed-in";
  const openAuthDialog = () => useAuthStore.getState().openAuthDialog();
  const openSignUp = () => setSignUpWanted(true);
  return (
    <div
      style={{
        flex: 1,
        minHeight: 0,
        overflowY: "auto",
        background: theme.colors.bg,
        paddingTop: TITLEBAR_SAFE_TOP,
      }}
    >
      <div
        style={{
          display: "flex",
          justifyContent: "space-between",
          alignItems: "center",
          padding: `0 ${theme.spacing[16]}px`,
          // Clear of the window's caption buttons at the top right.
          marginRight: 140,
        }}
      >
        {onCancel ? <ScreenBackLink label="← Cancel" accessibleName="Cancel" onPress={onCancel} /> : <span />}
        <ThemeToggle />
      </div>
      <main
        aria-label="Welcome"
        style={{
          maxWidth: 440,
          margin: "0 auto",
          padding: theme.spacing[24],
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          gap: theme.spacing[16],
        }}
      >
        {compact ? (
          <h1 style={{ margin: 0, color: theme.colors.text, fontSize: theme.typography.sizes.hero }}>
            Add account
          </h1>
        ) : (
          <>
            {logoSymbol && logoWordmark ? <HeroLogo symbol={logoSymbol} wordmark={logoWordmark} /> : null}
            <h1
              style={{
                margin: 0,
                textAlign: "center",
                color: theme.colors.text,
                fontSize: theme.typography.sizes.hero + 6,
                fontWeight: theme.typography.weights.semibold,
              }}
            >
              Welcome to your <em>last e-mail client</em>
            </h1>
            {sessionOrphaned ? (
              <p
                role="alert"
                style={{
                  margin: 0,
                  textAlign: "center",
                  color: theme.colors.text2,
                  fontSize: theme.typography.sizes.body,
                }}
              >
                Your previous session ended because the Corvanta account was deleted. Sign in or sign up to
                continue.
              </p>
            ) : null}
          </>
        )}
        {!compact && !signedIn ? (
          <RecommendedBlock onSignUp={openSignUp} onSignIn={openAuthDialog} />
        ) : (
          <p style={{ margin: 0, color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
            {compact ? "Pick a provider to connect." : "Add your first account to get started"}
          </p>
        )}
        <ProviderPicker
          rows={pickerRows(supported)}
          busy={hostBusy}
          hostError={hostError}
          onPick={(id) => void pick(id)}
          onReportProblem={() => setReportOpen(true)}
        />
        <SignInFooter showAccountLine={compact || signedIn} compact={compact} />
      </main>
      <GuestNudge
        visible={waitingProvider !== null}
        onCreateAccount={() => {
          setWaitingProvider(null);
          openSignUp();
        }}
        onConnectAnyway={() => void connectAnyway()}
        onDismiss={() => setWaitingProvider(null)}
      />
      <ReportProblemOverlay visible={reportOpen} onClose={() => setReportOpen(false)} />
      <AuthDialog
        inline
        visible={signUpWanted && configResolved}
        initialMode="signup"
        onClose={() => setSignUpWanted(false)}
      />
      {signUpWanted && !configResolved ? <ConfigWait /> : null}
    </div>
  );
}
