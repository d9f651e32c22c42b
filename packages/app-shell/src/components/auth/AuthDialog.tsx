import { useEffect, useRef, useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useAuthStore } from "../../stores/authStore";
import { useGlobalConfigStore } from "../../stores/globalConfigStore";
import { CredentialField } from "../CredentialField";
import { DialogButton } from "../DialogButton";
import { DialogCard, DialogHost } from "../DialogHost";
import {
  AUTH_STEP_TEXT,
  CODE_RESENT_TEXT,
  FORGOT_SENT_BODY,
  UNEXPECTED_ERROR_TEXT,
  canSubmitAuthDialog,
  verificationDigits,
  type AuthDialogStep,
} from "./authDialogSteps";

export interface AuthDialogProps {
  visible: boolean;
  initialMode?: AuthDialogStep;
  onClose: () => void;
  onAuthed?: () => void;
  inline?: boolean;
}

interface FooterLink {
  label: string;
  onPress: () => void;
}

function LinkButton({ label, onPress }: FooterLink) {
  const theme = useTheme();
  return (
    <button
      type="button"
      onClick={onPress}
      style={{
        border: "none",
        background: "transparent",
        padding: 0,
        color: theme.colors.accent,
        fontSize: theme.typography.sizes.caption,
        cursor: "pointer",
      }}
    >
      {label}
    </button>
  );
}

/** The one sign-in card of the backend account: sign in, sign up with a mailed code, reset the password. */
export function AuthDialog({ visible, initialMode = "signin", onClose, onAuthed, inline }: AuthDialogProps) {
  const theme = useTheme();
  const [step, setStep] = useState<AuthDialogStep>(initialMode);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const wasVisible = useRef(false);

  // Each opening starts over at the mode it was opened with.
  useEffect(() => {
    if (visible && !wasVisible.current) {
      // The switches it depends on must be live whenever it opens.
      void useGlobalConfigStore.getState().fetch();
      setStep(initialMode);
      setError(null);
      setNotice(null);
    }
    wasVisible.current = visible;
  }, [visible, initialMode]);

  const goTo = (next: AuthDialogStep) => {
    setStep(next);
    setError(null);
    setNotice(null);
  };

  const authed = () => {
    setEmail("");
    setPassword("");
    setCode("");
    onAuthed?.();
    onClose();
  };

  /** Runs one request with the button disabled; an exception becomes the generic text. */
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      await work();
    } catch {
      setError(UNEXPECTED_ERROR_TEXT);
    } finally {
      setBusy(false);
    }
  };

  const { signIn, signUp, requestSignupCode, requestPasswordReset } = useAuthStore.getState();

  const submit = () => {
    if (!canSubmitAuthDialog({ step, email, password, code, busy })) return;
    void run(async () => {
      if (step === "signin") {
        const result = await signIn(email.trim(), password);
        if (result.ok) authed();
        else setError(result.error);
      } else if (step === "signup") {
        const result = await requestSignupCode(email.trim());
        if (!result.ok) return setError(result.error);
        setCode("");
        goTo("signup-verify");
      } else if (step === "signup-verify") {
        const result = await signUp(email.trim(), password, { verificationCode: code.trim() });
        if (result.ok) return authed();
        if (/already exists/i.test(result.error)) setStep("signup");
        setError(result.error);
      } else if (step === "forgot") {
        await requestPasswordReset(email.trim());
        goTo("forgot-sent");
      }
    });
  };

  const resendCode = () =>
    void run(async () => {
      const result = await requestSignupCode(email.trim());
      if (result.ok) setNotice(CODE_RESENT_TEXT);
      else setError(result.error);
    });

  const footer: Record<AuthDialogStep, FooterLink[]> = {
    signin: [
      { label: "Forgot password?", onPress: () => goTo("forgot") },
      { label: "Create an account", onPress: () => goTo("signup") },
    ],
    signup: [{ label: "Already have an account? Sign in", onPress: () => goTo("signin") }],
    "signup-verify": [
      { label: "Resend code", onPress: resendCode },
      { label: "← Back", onPress: () => goTo("signup") },
    ],
    forgot: [{ label: "Back to sign in", onPress: () => goTo("signin") }],
    "forgot-sent": [{ label: "Back to sign in", onPress: () => goTo("signin") }],
  };

  const text = AUTH_STEP_TEXT[step];
  return (
    <DialogHost visible={visible} onDismiss={onClose} inline={inline} aria-label={text.title}>
      <DialogCard>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
          style={{ display: "flex", flexDirection: "column", gap: theme.spacing[12] }}
        >
          <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>{text.title}</h2>
          {text.intro ? (
            <p style={{ margin: 0, color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
              {text.intro}
            </p>
          ) : null}
          {step === "forgot-sent" ? (
            <p style={{ margin: 0, fontSize: theme.typography.sizes.body }}>{FORGOT_SENT_BODY}</p>
          ) : null}
          {step !== "signup-verify" && step !== "forgot-sent" ? (
            <CredentialField
              label="Email"
              purpose="email"
              placeholder="Your email"
              value={email}
              onChangeText={setEmail}
              onSubmitEditing={submit}
              autoFocus
            />
          ) : null}
          {step === "signin" || step === "signup" ? (
            <CredentialField
              label="Password"
              purpose={step === "signup" ? "newPassword" : "password"}
              placeholder={step === "signup" ? "Create a password (8+ characters)" : "Password"}
              value={password}
              onChangeText={setPassword}
              onSubmitEditing={submit}
            />
          ) : null}
          {step === "signup-verify" ? (
            <CredentialField
              label="Code"
              purpose="oneTimeCode"
              placeholder="• • • • • •"
              value={code}
              onChangeText={(typed) => setCode(verificationDigits(typed))}
              onSubmitEditing={submit}
              autoFocus
            />
          ) : null}
          {error ? (
            <p
              role="alert"
              style={{ margin: 0, color: theme.colors.danger, fontSize: theme.typography.sizes.caption }}
            >
              {error}
            </p>
          ) : null}
          {notice ? (
            <p
              role="status"
              style={{ margin: 0, color: theme.colors.text2, fontSize: theme.typography.sizes.caption }}
            >
              {notice}
            </p>
          ) : null}
          {text.submit ? (
            <DialogButton
              label={text.submit}
              variant="primary"
              onPress={submit}
              disabled={!canSubmitAuthDialog({ step, email, password, code, busy })}
            />
          ) : null}
          <div style={{ display: "flex", justifyContent: "space-between", gap: theme.spacing[8] }}>
            {footer[step].map((link) => (
              <LinkButton key={link.label} {...link} />
            ))}
          </div>
        </form>
      </DialogCard>
    </DialogHost>
  );
}
