export type AuthDialogStep = "signin" | "signup" | "signup-verify" | "forgot" | "forgot-sent";

export interface AuthStepText {
  title: string;
  intro: string | null;
  submit: string | null;
}

export const AUTH_STEP_TEXT: Readonly<Record<AuthDialogStep, AuthStepText>> = {
  signin: {
    title: "Sign in",
    intro: "Access your Corvanta account to sync settings across devices.",
    submit: "Sign in",
  },
  signup: {
    title: "Create an account",
    intro: "Pick the email and password you’ll use to sign in.",
    submit: "Continue",
  },
  "signup-verify": {
    title: "Verify your email",
    intro:
      "We just emailed you a 6-digit code. Enter it to confirm this address is yours — a one-time check, you won’t need a code to sign in later.",
    submit: "Create account",
  },
  forgot: {
    title: "Reset your password",
    intro: "Enter the email you signed up with. We’ll send a reset link.",
    submit: "Send reset link",
  },
  "forgot-sent": { title: "Check your email", intro: null, submit: null },
};

export const FORGOT_SENT_BODY =
  "If an account exists for that email, a reset link is on its way. You can close this dialog — the email includes the next steps.";
export const CODE_RESENT_TEXT = "A new code is on its way — check your email.";
export const UNEXPECTED_ERROR_TEXT = "Something went wrong. Please try again.";
export const MIN_PASSWORD_LENGTH = 8;

/** A typed or pasted code: its digits only, at most six. */
export const verificationDigits = (text: string): string => text.replace(/\D/g, "").slice(0, 6);

const looksLikeEmail = (email: string): boolean => {
  const trimmed = email.trim();
  return trimmed.length > 3 && trimmed.includes("@");
};

export interface AuthDialogFields {
  step: AuthDialogStep;
  email: string;
  password: string;
  code: string;
  busy: boolean;
}

/** Whether the step's submit button is enabled. */
export function canSubmitAuthDialog({ step, email, password, code, busy }: AuthDialogFields): boolean {
  if (busy) return false;
  switch (step) {
    case "forgot":
      return looksLikeEmail(email);
    case "signin":
      return email.trim() !== "" && password !== "";
    case "signup-verify":
      return /^\d{6}$/.test(code.trim());
    case "signup":
      return looksLikeEmail(email) && password.length >= MIN_PASSWORD_LENGTH;
    case "forgot-sent":
      return false;
  }
}
