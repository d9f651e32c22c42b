import type { ReactNode } from "react";

import { LetterpressSwitch } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { CredentialField } from "../../components";
import type { ImapFormValues } from "./imapFormRules";

export interface ImapFormFieldsProps {
  values: ImapFormValues;
  disabled: boolean;
  hint: ReactNode;
  onChange: (patch: Partial<ImapFormValues>) => void;
  onEmailBlur: () => void;
  onImapHostBlur: () => void;
  onTlsChange: (on: boolean) => void;
  onStartTlsChange: (on: boolean) => void;
  onSubmit: () => void;
}

function SwitchBeside({
  label,
  value,
  disabled,
  onChange,
}: {
  label: string;
  value: boolean;
  disabled: boolean;
  onChange: (on: boolean) => void;
}) {
  const theme = useTheme();
  return (
    <span style={{ display: "flex", alignItems: "center", gap: theme.spacing[8], flexShrink: 0 }}>
      <span
        aria-hidden="true"
        style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.caption }}
      >
        {label}
      </span>
      <LetterpressSwitch value={value} onValueChange={onChange} disabled={disabled} aria-label={label} />
    </span>
  );
}

/** The form's fields in their order: who signs in, then the two servers. */
export function ImapFormFields(props: ImapFormFieldsProps) {
  const { values, disabled, hint, onChange, onSubmit } = props;
  const theme = useTheme();
  const editable = !disabled;
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[4] }}>
      <CredentialField
        label="Email"
        purpose="email"
        value={values.email}
        autoFocus
        editable={editable}
        onChangeText={(email) => onChange({ email })}
        onBlur={props.onEmailBlur}
        onSubmitEditing={onSubmit}
      />
      {hint}
      <CredentialField
        label="Username"
        purpose="username"
        placeholder="Only if different from email"
        value={values.username}
        editable={editable}
        onChangeText={(username) => onChange({ username })}
        onSubmitEditing={onSubmit}
      />
      <CredentialField
        label="Password"
        purpose="password"
        value={values.password}
        editable={editable}
        onChangeText={(password) => onChange({ password })}
        onSubmitEditing={onSubmit}
      />
      <CredentialField
        label="IMAP Server"
        purpose="text"
        placeholder="imap.example.com"
        value={values.imapHost}
        editable={editable}
        onChangeText={(imapHost) => onChange({ imapHost })}
        onBlur={props.onImapHostBlur}
        onSubmitEditing={onSubmit}
      />
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[12] }}>
        <div style={{ flex: 1 }}>
          <CredentialField
            label="IMAP Port"
            purpose="numeric"
            value={values.imapPort}
            editable={editable}
            onChangeText={(imapPort) => onChange({ imapPort })}
            onSubmitEditing={onSubmit}
          />
        </div>
        <SwitchBeside label="TLS" value={values.useTls} disabled={disabled} onChange={props.onTlsChange} />
      </div>
      <CredentialField
        label="SMTP Server"
        purpose="text"
        placeholder="smtp.example.com"
        value={values.smtpHost}
        editable={editable}
        onChangeText={(smtpHost) => onChange({ smtpHost })}
        onSubmitEditing={onSubmit}
      />
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[12] }}>
        <div style={{ flex: 1 }}>
          <CredentialField
            label="SMTP Port"
            purpose="numeric"
            placeholder={values.smtpSecurity === "starttls" ? "587" : "465"}
            value={values.smtpPort}
            editable={editable}
            onChangeText={(smtpPort) => onChange({ smtpPort })}
            onSubmitEditing={onSubmit}
          />
        </div>
        <SwitchBeside
          label="STARTTLS"
          value={values.smtpSecurity === "starttls"}
          disabled={disabled}
          onChange={props.onStartTlsChange}
        />
      </div>
    </div>
  );
}
